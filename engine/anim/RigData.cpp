/*
 * Turns a rig's JSON into a RigData and shares loaded rigs through one process-wide cache. Reading
 * goes in a fixed order, bones, slots, animations, then skins, because the later parts turn bone
 * and slot names into indices into the lists already read. Faults go through JsonReader's Fail,
 * and the readers count on it to leave by exception: the code after a failed check assumes the
 * check held. Load and LoadWithSkins look in the cache under its lock, parse without it, and
 * finish changing a rig before they put it in the cache, since from then on it is shared and
 * const.
 */
#include "engine/anim/RigData.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "engine/core/FromChars.h"

namespace eng {
namespace {

// Slack for key times written with a few decimals against a duration.
constexpr float kTimeSlack = 1e-4f;

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char matters: std::tolower is undefined for a negative value, which a
    // plain char holding a non-ASCII byte can be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Quote(std::string_view s) {
    return "'" + std::string(s) + "'";
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
Color ReadColor(const JsonReader& r) {
    const ordered_json& v = r.Value();
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') {
            r.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"");
        }
        // Starting from all ones makes a colour without alpha opaque. "#ff8000" gives 255/255 = 1,
        // 128/255 = about 0.502 and 0, and the fourth channel stays 1; a nine-character string
        // overwrites that one too.
        Color c{1.0f};
        for (std::size_t i = 1, ch = 0; i < s.size(); i += 2, ++ch) {
            int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
            if (hi < 0 || lo < 0) r.Fail("bad hex digit in colour \"" + s + "\"");
            c[static_cast<glm::length_t>(ch)] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return c;
    }
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) {
        r.Fail("expected a colour [r, g, b(, a)] in 0..1 or \"#rrggbb(aa)\", got " +
               DescribeJsonType(v));
    }
    Color c{1.0f};
    r.ForEachElement([&](std::size_t i, const JsonReader& e) {
        float x = 0.0f;
        e.ReadValue(x);
        // Written as a negated range test so that a NaN, which fails every comparison, is refused
        // along with values outside the range.
        if (!(x >= 0.0f && x <= 1.0f)) e.Fail("colour channels go from 0 to 1");
        c[static_cast<glm::length_t>(i)] = x;
    });
    return c;
}

std::optional<Color> ReadOptionalColor(const JsonReader& r, std::string_view member) {
    // Only an absent member gives nullopt. One that is there but malformed still fails in
    // ReadColor, so a typo in a colour is not taken for "no colour".
    if (auto c = r.TryChild(member)) return ReadColor(*c);
    return std::nullopt;
}

KeyCurve ReadCurve(const JsonReader& key) {
    std::string name;
    key.Read("ease", name);
    // A key without an ease, or with an empty one, gets the default KeyCurve. Any other name must
    // be known to KeyCurveByName.
    if (name.empty()) return {};
    auto curve = KeyCurveByName(name);
    if (!curve) key.Child("ease").Fail("unknown ease \"" + name + "\"");
    return *curve;
}

// "M x y L x y Q cx cy x y C c1x c1y c2x c2y x y Z", absolute coordinates, commas allowed.
Path ParsePathData(const JsonReader& r) {
    std::string d;
    r.ReadValue(d);
    Path path;
    std::size_t i = 0;
    // Commas count as plain white space, so "10,20", "10 20" and "10 , 20" read alike. Every
    // number skips first, and the main loop skips again after each command so that trailing blanks
    // end it.
    auto skip = [&] {
        while (i < d.size() && (std::isspace(static_cast<unsigned char>(d[i])) || d[i] == ',')) ++i;
    };
    auto number = [&]() -> float {
        skip();
        float v = 0.0f;
        // from_chars: a decimal point whatever the process locale says.
        auto [end, ec] = FromChars(d.data() + i, d.data() + d.size(), v);
        if (ec != std::errc()) {
            r.Fail("path data: expected a number at character " + std::to_string(i + 1));
        }
        i = static_cast<std::size_t>(end - d.data());
        return v;
    };
    auto point = [&] {
        // x is read into a variable first because C++ does not fix the order in which arguments
        // are evaluated; two number() calls in one argument list could swap x and y. The curve
        // commands below name their control points for the same reason.
        float x = number();
        return glm::vec2(x, number());
    };
    bool started = false;
    char command = 0;
    for (skip(); i < d.size(); skip()) {
        // A letter replaces the current command; anything else leaves it in force, so its numbers
        // repeat it. "M 0 0 10 0 10 5" moves to (0, 0), then draws lines to (10, 0) and (10, 5),
        // because M hands over to L after its first pair.
        if (std::isalpha(static_cast<unsigned char>(d[i]))) command = d[i++];
        if (!started && command != 'M') r.Fail("path data must start with M");
        switch (command) {
            case 'M':
                path.MoveTo(point());
                started = true;
                command = 'L';  // further pairs are lines, as in SVG
                break;
            case 'L':
                path.LineTo(point());
                break;
            case 'Q': {
                glm::vec2 c = point();
                path.QuadTo(c, point());
                break;
            }
            case 'C': {
                glm::vec2 c1 = point();
                glm::vec2 c2 = point();
                path.CubicTo(c1, c2, point());
                break;
            }
            case 'Z':
                path.Close();
                // Close takes no numbers, so nothing may repeat it. With the command cleared, a
                // number straight after Z is reported as a missing command, while a letter starts
                // the next part as usual.
                command = 0;
                break;
            case 0:
                r.Fail("path data: expected a command at character " + std::to_string(i + 1));
            default:
                r.Fail(std::string("path data: unknown command '") + command +
                       "' (M, L, Q, C and Z, absolute)");
        }
    }
    if (!started) r.Fail("path data is empty");
    return path;
}

std::vector<glm::vec2> ReadPoints(const JsonReader& shape) {
    std::vector<glm::vec2> points;
    shape.ReadRequired("points", points);
    if (points.size() < 3) shape.Child("points").Fail("a polygon needs at least 3 points");
    return points;
}

float ReadPositive(const JsonReader& r, std::string_view member) {
    float v = 0.0f;
    r.ReadRequired(member, v);
    // The negated test refuses NaN as well as zero and negative values; `v <= 0` would let a NaN
    // through.
    if (!(v > 0.0f)) r.Child(member).Fail("must be greater than 0");
    return v;
}

glm::vec2 ReadPositiveSize(const JsonReader& r, std::string_view member) {
    glm::vec2 v{0.0f};
    r.ReadRequired(member, v);
    if (!(v.x > 0.0f && v.y > 0.0f)) r.Child(member).Fail("both sizes must be greater than 0");
    return v;
}

Shape ReadShape(const JsonReader& r) {
    r.ExpectObject();
    std::string type;
    r.ReadRequired("type", type);
    glm::vec2 center{0.0f};
    r.Read("center", center);
    std::optional<Color> fill = ReadOptionalColor(r, "fill");
    Shape s;
    if (type == "circle") {
        s = Shape::Circle(center, ReadPositive(r, "radius"), colors::White);
    } else if (type == "ellipse") {
        s = Shape::Ellipse(center, ReadPositiveSize(r, "radii"), colors::White);
    } else if (type == "rect") {
        s = Shape::Rect(center, ReadPositiveSize(r, "size"), colors::White);
    } else if (type == "roundrect") {
        glm::vec2 size = ReadPositiveSize(r, "size");
        float radius = 0.0f;
        r.Read("radius", radius);
        if (radius < 0.0f) r.Child("radius").Fail("must not be negative");
        s = Shape::RoundedRect(center, size, radius, colors::White);
    } else if (type == "polygon") {
        s = Shape::Polygon(ReadPoints(r), colors::White);
    } else if (type == "path") {
        s = Shape::FromPath(ParsePathData(r.Child("d")), colors::White);
    } else {
        r.Child("type").Fail("unknown shape type \"" + type +
                             "\" (circle, ellipse, rect, roundrect, polygon or path)");
    }
    // The factories above were given white only to satisfy their signatures. This assignment
    // replaces it even when `fill` is empty, which is what makes a stroke-only shape have no fill
    // at all.
    s.fill = fill;
    if (auto stroke = ReadOptionalColor(r, "stroke")) {
        // The width starts from StrokeStyle's own default, so a stroke with just a colour is
        // valid. strokeWidth and lineJoin are looked at only when there is a stroke; without one
        // they are ignored, even if wrong.
        float width = StrokeStyle{}.width;
        r.Read("strokeWidth", width);
        if (!(width > 0.0f)) r.Child("strokeWidth").Fail("must be greater than 0");
        std::string join = "miter";
        r.Read("lineJoin", join);
        LineJoin lj = LineJoin::Miter;
        if (join == "round") {
            lj = LineJoin::Round;
        } else if (join == "bevel") {
            lj = LineJoin::Bevel;
        } else if (join != "miter") {
            r.Child("lineJoin").Fail("unknown line join \"" + join + "\" (miter, round or bevel)");
        }
        s.WithStroke(*stroke, width, lj);
    }
    // This has to come after both colours are settled. A shape with neither would draw nothing, so
    // it is treated as a mistake in the file.
    if (!s.fill && !s.stroke) r.Fail("a shape needs a \"fill\" or a \"stroke\"");
    return s;
}

// Keys of one timeline: times from 0 up to the duration, strictly ascending.
template <class Key, class F>
std::vector<Key> ReadKeys(const JsonReader& r, float duration, F&& readValue) {
    // The checks keep each timeline sorted with no two keys at the same time, so a sampler can
    // search it and divide by the gap between neighbours. `readValue` fills only the value; time
    // and ease are handled here for every kind of key.
    std::vector<Key> keys;
    r.ForEachElement([&](std::size_t i, const JsonReader& k) {
        k.ExpectObject();
        Key key;
        k.ReadRequired("time", key.time);
        if (key.time < 0.0f) k.Child("time").Fail("key time must not be negative");
        // With a duration of 0.3333, a key at 0.33334 passes, being 0.00004 over, while one at
        // 0.3335 fails. The time is stored as written, not clamped, so a last key may lie a hair
        // past the duration.
        if (key.time > duration + kTimeSlack) {
            k.Child("time").Fail("key time " + k.Child("time").Value().dump() +
                                 " is beyond the animation's duration " +
                                 ordered_json(duration).dump());
        }
        if (i > 0 && key.time <= keys.back().time) {
            k.Child("time").Fail("key times must be ascending (previous key at " +
                                 ordered_json(keys.back().time).dump() + ")");
        }
        readValue(k, key);
        key.curve = ReadCurve(k);
        keys.push_back(std::move(key));
    });
    return keys;
}

std::vector<Vec2Key> ReadVec2Keys(const JsonReader& r, float duration, float defaultValue) {
    return ReadKeys<Vec2Key>(r, duration, [&](const JsonReader& k, Vec2Key& key) {
        // An axis the key leaves out takes this default, not the previous key's value. A scale key
        // with only "x": 2 therefore means (2, 1), and a translate key with only "x": 2 means (2,
        // 0).
        key.value = glm::vec2(defaultValue);
        k.Read("x", key.value.x);
        k.Read("y", key.value.y);
    });
}

AnimationData ReadAnimation(const std::string& animName, const JsonReader& r, const RigData& rig) {
    r.ExpectObject();
    AnimationData a;
    a.name = animName;
    r.ReadRequired("duration", a.duration);
    // Zero is allowed, so code that divides by or wraps at the duration must expect it. The
    // isfinite test catches infinity, which the first test lets through.
    if (!(a.duration >= 0.0f) || !std::isfinite(a.duration))
        r.Child("duration").Fail("must be a number of seconds, 0 or more");
    r.Read("repeat", a.repeat);
    if (a.repeat < 0) r.Child("repeat").Fail("must be 0 (loop forever) or a play count");
    if (auto bones = r.TryChild("bones")) {
        bones->ForEachMember([&](const std::string& boneName, const JsonReader& b) {
            BoneTimeline t;
            // Timelines store the bone's index rather than its name, so the rig's bones must be
            // complete before any animation is read, and must not be reordered afterwards.
            t.bone = rig.FindBone(boneName);
            if (t.bone < 0) b.Fail("unknown bone " + Quote(boneName));
            b.ForEachMember([&](const std::string& kind, const JsonReader& keys) {
                if (kind == "rotate") {
                    t.rotate = ReadKeys<FloatKey>(
                        keys, a.duration,
                        [](const JsonReader& k, FloatKey& key) { k.Read("value", key.value); });
                } else if (kind == "translate") {
                    t.translate = ReadVec2Keys(keys, a.duration, 0.0f);
                } else if (kind == "scale") {
                    t.scale = ReadVec2Keys(keys, a.duration, 1.0f);
                } else {
                    keys.Fail("unknown bone timeline " + Quote(kind) +
                              " (rotate, translate or scale)");
                }
            });
            a.bones.push_back(std::move(t));
        });
    }
    if (auto slots = r.TryChild("slots")) {
        slots->ForEachMember([&](const std::string& slotName, const JsonReader& s) {
            SlotTimeline t;
            t.slot = rig.FindSlot(slotName);
            if (t.slot < 0) s.Fail("unknown slot " + Quote(slotName));
            s.ForEachMember([&](const std::string& kind, const JsonReader& keys) {
                if (kind != "color") keys.Fail("unknown slot timeline " + Quote(kind) + " (color)");
                t.color =
                    ReadKeys<ColorKey>(keys, a.duration, [](const JsonReader& k, ColorKey& key) {
                        key.value = ReadColor(k.Child("color"));
                    });
            });
            a.slots.push_back(std::move(t));
        });
    }
    return a;
}

void ReadBones(const JsonReader& doc, RigData& rig) {
    JsonReader bones = doc.Child("bones");
    bones.ExpectArray();
    if (bones.Value().empty()) bones.Fail("a rig needs at least one bone");
    // Parent names are kept aside and resolved after the loop, since a bone may be listed before
    // its parent. parents[i] belongs to rig.bones[i], so the two must be pushed together.
    std::vector<std::string> parents;
    bones.ForEachElement([&](std::size_t, const JsonReader& b) {
        b.ExpectObject();
        BoneData bone;
        b.ReadRequired("name", bone.name);
        if (bone.name.empty()) b.Child("name").Fail("a bone needs a name");
        // The new bone is not in the list yet, so any match is an earlier bone of the same name.
        // Unique names are what make FindBone's first match the only one.
        if (rig.FindBone(bone.name) >= 0)
            b.Child("name").Fail("duplicate bone " + Quote(bone.name));
        b.Read("x", bone.position.x);
        b.Read("y", bone.position.y);
        b.Read("rotation", bone.rotation);
        b.Read("scaleX", bone.scale.x);
        b.Read("scaleY", bone.scale.y);
        b.Read("length", bone.length);
        std::string parent;
        b.Read("parent", parent);
        parents.push_back(parent);
        rig.bones.push_back(std::move(bone));
    });
    const int n = static_cast<int>(rig.bones.size());
    for (int i = 0; i < n; ++i) {
        const std::string& p = parents[static_cast<std::size_t>(i)];
        // No parent name means a root: the bone's default parent index is left as it is. A rig may
        // have several roots.
        if (p.empty()) continue;
        int parent = rig.FindBone(p);
        if (parent < 0) {
            bones.Element(static_cast<std::size_t>(i))
                .Child("parent")
                .Fail("unknown parent bone " + Quote(p));
        }
        rig.bones[static_cast<std::size_t>(i)].parent = parent;
    }
    // A walk up from any bone must reach a root within n steps, or the tree has a cycle.
    std::vector<int> depth(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        std::string chain = rig.bones[static_cast<std::size_t>(i)].name;
        int steps = 0;
        for (int at = rig.bones[static_cast<std::size_t>(i)].parent; at >= 0;
             at = rig.bones[static_cast<std::size_t>(at)].parent) {
            chain += " -> " + rig.bones[static_cast<std::size_t>(at)].name;
            // Two tests are needed. `at == i` catches a loop through the bone itself, including a
            // bone that is its own parent. The step count catches a bone that merely hangs from a
            // loop further up, where the walk would go round without ever meeting i; a proper
            // chain has at most n - 1 steps.
            if (at == i || ++steps > n) {
                bones.Element(static_cast<std::size_t>(i))
                    .Child("parent")
                    .Fail("the bone tree has a cycle: " + chain);
            }
        }
        // The number of ancestors: 0 for a root, 1 for its child.
        depth[static_cast<std::size_t>(i)] = steps;
    }
    rig.boneOrder.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) rig.boneOrder[static_cast<std::size_t>(i)] = i;
    // Sorting by depth puts every parent before its children, so one pass in this order can build
    // each matrix from a finished parent. For hand (child of arm), arm (child of body) and body,
    // the depths are 2, 1, 0 and the order is 2, 1, 0. Being stable, the sort keeps file order
    // among bones of equal depth.
    std::stable_sort(rig.boneOrder.begin(), rig.boneOrder.end(), [&](int a, int b) {
        return depth[static_cast<std::size_t>(a)] < depth[static_cast<std::size_t>(b)];
    });
}

void ReadSlots(const JsonReader& doc, RigData& rig) {
    auto slots = doc.TryChild("slots");
    // Slots are optional: a rig of bones alone is valid and has an empty draw order.
    if (!slots) return;
    slots->ForEachElement([&](std::size_t, const JsonReader& s) {
        s.ExpectObject();
        SlotData slot;
        s.ReadRequired("name", slot.name);
        if (slot.name.empty()) s.Child("name").Fail("a slot needs a name");
        if (rig.FindSlot(slot.name) >= 0)
            s.Child("name").Fail("duplicate slot " + Quote(slot.name));
        std::string bone;
        s.ReadRequired("bone", bone);
        slot.bone = rig.FindBone(bone);
        if (slot.bone < 0) s.Child("bone").Fail("unknown bone " + Quote(bone));
        if (auto shapes = s.TryChild("shapes")) {
            shapes->ForEachElement(
                [&](std::size_t, const JsonReader& sh) { slot.shapes.push_back(ReadShape(sh)); });
        }
        if (s.Has("image")) {
            SlotImage image;
            std::string file;
            s.ReadRequired("image", file);
            if (file.empty()) s.Child("image").Fail("an image needs a file name");
            image.file = file;
            // A size is required once there is an image; the file's own pixel dimensions are not
            // consulted here.
            image.size = ReadPositiveSize(s, "size");
            s.Read("pivot", image.pivot);
            slot.image = std::move(image);
        }
        if (auto c = ReadOptionalColor(s, "color")) slot.color = *c;
        s.Read("order", slot.order);
        rig.slots.push_back(std::move(slot));
    });
    const int n = static_cast<int>(rig.slots.size());
    rig.drawOrder.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) rig.drawOrder[static_cast<std::size_t>(i)] = i;
    // Only this list of indices is sorted. The slots stay in file order because timelines and
    // skins refer to them by index. Orders 5, 0, 5 give the draw order 1, 0, 2: ties go by place
    // in the file.
    std::stable_sort(rig.drawOrder.begin(), rig.drawOrder.end(), [&](int a, int b) {
        return rig.slots[static_cast<std::size_t>(a)].order <
               rig.slots[static_cast<std::size_t>(b)].order;
    });
}

bool SameColor(const Color& a, const Color& b) {
    // Neighbouring 8-bit levels are 1/255 apart, so 0.6/255 separates them yet still matches
    // rounded decimals: 0.5 lies half a level from both 127/255 and 128/255 and matches either.
    // Alpha is not compared, so a translucent use of a colour is swapped too.
    constexpr float kTolerance = 0.6f / 255.0f;
    return std::abs(a.r - b.r) < kTolerance && std::abs(a.g - b.g) < kTolerance &&
           std::abs(a.b - b.b) < kTolerance;
}

// A swapped colour keeps the original's opacity times the new one's.
void Recolor(std::optional<Color>& c, const std::vector<std::pair<Color, Color>>& swaps) {
    if (!c) return;
    for (const auto& [from, to] : swaps) {
        if (SameColor(*c, from)) {
            *c = Color{to.r, to.g, to.b, c->a * to.a};
            // Stopping at the first match keeps swaps from chaining. With red to blue and blue to
            // red in one list, red ends as blue instead of being turned back. An original alpha of
            // 0.5 and a new one of 0.5 give 0.25.
            return;
        }
    }
}

std::vector<Shape> ReadShapes(const JsonReader& r) {
    r.ExpectArray();
    std::vector<Shape> out;
    r.ForEachElement([&](std::size_t, const JsonReader& sh) { out.push_back(ReadShape(sh)); });
    return out;
}

// {"#rrggbb": colour, ...}: each colour found in a shape becomes the other.
std::vector<std::pair<Color, Color>> ReadSwaps(const JsonReader& r, const RigData& rig) {
    r.ExpectObject();
    std::vector<std::pair<Color, Color>> swaps;
    r.ForEachMember([&](const std::string& from, const JsonReader& to) {
        // The member's name is itself the colour to look for. It is wrapped as a JSON value so
        // ReadColor can parse it, and a failure is reported again on the real member, because the
        // wrapper has no place in the document.
        ordered_json fromJson = from;
        JsonReader fromReader(fromJson, rig.source);
        Color f{1.0f};
        try {
            f = ReadColor(fromReader);
        } catch (const JsonError&) {
            to.Fail("a colour to swap must be \"#rrggbb\", got \"" + from + "\"");
        }
        swaps.emplace_back(f, ReadColor(to));
    });
    return swaps;
}

SkinData ReadSkin(const std::string& skinName, const JsonReader& r, const RigData& rig) {
    r.ExpectObject();
    SkinData skin;
    skin.name = skinName;
    std::vector<std::pair<Color, Color>> swaps;
    if (auto recolor = r.TryChild("recolor")) swaps = ReadSwaps(*recolor, rig);
    skin.slotShapes.reserve(rig.slots.size());
    for (const SlotData& slot : rig.slots) {
        // A skin holds a full copy of every slot's shapes, one entry per slot in the order of
        // rig.slots, so a slot's index works for both lists. The copy leaves the rig's own look
        // untouched.
        std::vector<Shape> shapes = slot.shapes;
        for (Shape& sh : shapes) {
            Recolor(sh.fill, swaps);
            Recolor(sh.stroke, swaps);
        }
        skin.slotShapes.push_back(std::move(shapes));
    }
    if (auto slots = r.TryChild("slots")) {
        slots->ForEachMember([&](const std::string& slotName, const JsonReader& s) {
            int slot = rig.FindSlot(slotName);
            if (slot < 0) s.Fail("unknown slot " + Quote(slotName));
            s.ExpectObject();
            std::vector<Shape>& shapes = skin.slotShapes[static_cast<std::size_t>(slot)];
            // Members take effect in the order they are visited, each on the result of the one
            // before. "shapes" then "recolor" recolours the new shapes; the other way round, the
            // recoloured ones are thrown away. The skin-wide recolor has already run, so it does
            // not reach shapes added here.
            s.ForEachMember([&](const std::string& kind, const JsonReader& list) {
                if (kind == "recolor") {
                    std::vector<std::pair<Color, Color>> slotSwaps = ReadSwaps(list, rig);
                    for (Shape& sh : shapes) {
                        Recolor(sh.fill, slotSwaps);
                        Recolor(sh.stroke, slotSwaps);
                    }
                } else if (kind == "shapes") {
                    shapes = ReadShapes(list);  // [] hides the slot in this skin
                } else if (kind == "before") {
                    std::vector<Shape> front = ReadShapes(list);
                    shapes.insert(shapes.begin(), front.begin(), front.end());
                } else if (kind == "after") {
                    std::vector<Shape> back = ReadShapes(list);
                    shapes.insert(shapes.end(), back.begin(), back.end());
                } else {
                    list.Fail("unknown skin slot member " + Quote(kind) +
                              " (recolor, shapes, before or after)");
                }
            });
        });
    }
    return skin;
}

struct Cache {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const RigData>> rigs;
};
Cache& TheCache() {
    // A function-local static is built on first use, and C++ guarantees that happens once even
    // when threads race to it.
    static Cache cache;
    return cache;
}

}  // namespace

std::optional<KeyCurve> KeyCurveByName(std::string_view name) {
    static const std::pair<const char*, Ease> kEases[] = {
        {"linear", Ease::Linear},         {"inback", Ease::InBack},
        {"outback", Ease::OutBack},       {"inquad", Ease::InQuad},
        {"outquad", Ease::OutQuad},       {"inoutquad", Ease::InOutQuad},
        {"insine", Ease::InSine},         {"outsine", Ease::OutSine},
        {"inoutsine", Ease::InOutSine},   {"outcubic", Ease::OutCubic},
        {"inoutcubic", Ease::InOutCubic}, {"outelastic", Ease::OutElastic},
        {"outbounce", Ease::OutBounce},
    };
    // Names match whatever their case, since the input is lowered first. Entries in the table must
    // therefore be written in lower case, or they can never match.
    std::string key = Lower(name);
    if (key == "stepped") return KeyCurve{Ease::Linear, true};
    for (const auto& [n, e] : kEases)
        if (key == n) return KeyCurve{e, false};
    return std::nullopt;
}

RigData RigData::FromJson(const ordered_json& doc, std::string source) {
    JsonReader r(doc, source);
    r.ExpectObject();
    RigData rig;
    rig.source = source;
    r.Read("name", rig.name);
    ReadBones(r, rig);
    ReadSlots(r, rig);
    if (auto anims = r.TryChild("animations")) {
        anims->ForEachMember([&](const std::string& animName, const JsonReader& a) {
            if (animName.empty()) a.Fail("an animation needs a name");
            rig.animations.emplace(animName, ReadAnimation(animName, a, rig));
        });
    }
    if (auto skins = r.TryChild("skins")) rig.ReadSkins(*skins);
    return rig;
}

void RigData::ReadSkins(const JsonReader& skinsReader) {
    skinsReader.ExpectObject();
    skinsReader.ForEachMember([&](const std::string& skinName, const JsonReader& s) {
        if (skinName.empty()) s.Fail("a skin needs a name");
        // Assigning rather than emplacing lets a skin from a separate file replace one of the same
        // name in the rig.
        skins.insert_or_assign(skinName, ReadSkin(skinName, s, *this));
    });
}

const SkinData* RigData::FindSkin(std::string_view skinName) const {
    // The result points into this rig, so it is valid only while the caller keeps the rig alive.
    auto it = skins.find(skinName);
    return it == skins.end() ? nullptr : &it->second;
}

std::shared_ptr<const RigData> RigData::LoadWithSkins(const std::filesystem::path& rigPath,
                                                      const std::filesystem::path& skinsPath) {
    std::error_code ec;
    std::filesystem::path a = std::filesystem::weakly_canonical(rigPath, ec);
    std::filesystem::path b = std::filesystem::weakly_canonical(skinsPath, ec);
    // The joined key gives each pairing of rig and skins file its own entry, apart from the one
    // Load keeps for the plain rig.
    std::string key = a.lexically_normal().string() + "|" + b.lexically_normal().string();
    Cache& cache = TheCache();
    {
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.rigs.find(key); it != cache.rigs.end()) return it->second;
    }
    // Copies the plain rig, because the cached one is shared and must not gain these skins. Load
    // takes the cache's mutex itself, which is not recursive, so the lock above has to be released
    // by now.
    auto rig = std::make_shared<RigData>(*Load(rigPath));
    ordered_json doc = ParseJsonFile(skinsPath);
    JsonReader r(doc, skinsPath.string());
    r.ExpectObject();
    std::string source = rig->source;
    rig->source = skinsPath.string();  // faults in the skins name their own file
    rig->ReadSkins(r.Child("skins"));
    rig->source = source;
    std::lock_guard lock(cache.mutex);
    auto [it, inserted] = cache.rigs.emplace(key, std::move(rig));
    return it->second;
}

std::shared_ptr<const RigData> RigData::Load(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    // Different spellings of one path should share one rig: "rigs/x/../hero.json" becomes
    // "rigs/hero.json". If the file system cannot resolve the path, the text as given is
    // normalised instead.
    std::string key = (ec ? path : canonical).lexically_normal().string();
    Cache& cache = TheCache();
    {
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.rigs.find(key); it != cache.rigs.end()) return it->second;
    }
    // Parsed outside the lock: a slow file does not hold up other rigs.
    auto rig = std::make_shared<RigData>(FromJson(ParseJsonFile(path), path.string()));
    // Image names in the file are relative to the rig's folder: "img/head.png" in
    // "assets/rigs/hero.json" becomes "assets/rigs/img/head.png". FromJson alone leaves them as
    // written, having no folder to go by.
    for (SlotData& slot : rig->slots) {
        if (slot.image && slot.image->file.is_relative())
            slot.image->file = path.parent_path() / slot.image->file;
    }
    std::lock_guard lock(cache.mutex);
    // Two threads may both miss and parse the same file. emplace keeps the first rig to arrive,
    // and returning the stored entry rather than `rig` gives both callers the same one; the later
    // copy is dropped.
    auto [it, inserted] = cache.rigs.emplace(key, std::move(rig));
    return it->second;
}

void RigData::ClearCache() {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    // Drops only the cache's own references. Rigs still held elsewhere live on, and the next Load
    // of the same path reads the file again and gives a separate object.
    cache.rigs.clear();
}

int RigData::FindBone(std::string_view boneName) const {
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == boneName) return static_cast<int>(i);
    // -1 rather than an exception, so each caller can report the unknown name at its own place in
    // the file.
    return -1;
}

int RigData::FindSlot(std::string_view slotName) const {
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == slotName) return static_cast<int>(i);
    return -1;
}

const AnimationData* RigData::FindAnimation(std::string_view animName) const {
    auto it = animations.find(animName);
    // Points into the rig's own map, so the rig must outlive any use of it.
    return it == animations.end() ? nullptr : &it->second;
}

}  // namespace eng
