// pelko: the quiz game. Picks the platform from the command line and runs the scene.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CommandLine.h"
#include "Screens.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/net/NetworkProbe.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Runtime.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Letterbox.h"
#include "engine/render/RenderSystem.h"
#include "engine/services/Leaderboards.h"
#include "engine/services/ServiceRegistry.h"
#include "engine/services/Shell.h"
#include "engine/text/AssetsDir.h"
#include "game/core/AppData.h"
#include "game/meta/ConnectionChecker.h"
#include "game/scene/AutoplayBot.h"
#include "game/scene/ContentValidator.h"
#include "game/scene/GameRecorder.h"
#include "game/scene/QuizScene.h"
#include "game/scene/ReplaySession.h"
#include "game/ui/FPSDisplay.h"
#include "tools/Transliterate.h"

namespace {

// Relative document addresses resolve against this: the bundled content/ folder by default.
std::string ContentBase(const pelko::CommandLine& cl) {
    if (!cl.contentBase.empty()) return cl.contentBase;
    std::error_code ec;
    auto dir = std::filesystem::weakly_canonical(eng::FindContentDir(), ec);
    return "file://" + dir.string() + "/";
}

eng::RuntimeOptions Options(const pelko::CommandLine& cl, const std::filesystem::path& dataDir,
                            bool headless) {
    eng::RuntimeOptions o =
        headless ? eng::HeadlessRuntimeOptions() : eng::WindowedRuntimeOptions();
    o.engine.seed = cl.seed;
    o.dataDir = dataDir;
    o.http.contentBase = ContentBase(cl);
    o.localeFiles.push_back(eng::FindContentDir() / "locale.json");
    // The loading cover's colour at once; the scene (and its cover) is built after.
    if (!headless) o.render->splash = pelko::kLoadingCoverColor;
    if (cl.windowSize && o.render && !headless) {
        o.render->windowWidth = cl.windowSize->first;
        o.render->windowHeight = cl.windowSize->second;
    }
    return o;
}

// Bundled content needs no network, so its connectivity probe always answers; the hosts the
// game contacts are the content server's unless the player named others.
pelko::QuizSceneOptions SceneOptions(const pelko::CommandLine& cl) {
    pelko::QuizSceneOptions options;
    options.contentBase = ContentBase(cl);
    options.probeHost = cl.probeHost;
    options.networkTimeSource = cl.timeSource;
    if (pelko::HostAndPortOf(options.contentBase).empty() && cl.probeHost.empty())
        options.probe = std::make_shared<eng::ScriptedNetworkProbe>();
    return options;
}

// One real-time frame of a windowed game: the desktop's loop and the browser's animation frames
// both call this. False once the game has ended.
class WindowFrame {
public:
    explicit WindowFrame(eng::Runtime& runtime, bool printFps = false)
        : runtime_(runtime),
          freq_(static_cast<double>(SDL_GetPerformanceFrequency())),
          last_(SDL_GetPerformanceCounter()),
          printFps_(printFps),
          reportStart_(last_) {}

    bool Step() {
        eng::Engine& engine = runtime_.engine();
        const Uint64 now = SDL_GetPerformanceCounter();
        double delta = static_cast<double>(now - last_) / freq_;
        last_ = now;
        // The game advances in the same fixed frames as a headless run, however fast the
        // display: a game played in a window is recorded frame by frame and replays exactly.
        // A display frame of about one step is one step (vsync jitter would otherwise make
        // some frames two steps and the next none).
        const double step = engine.Options().fixedFrameTime;
        if (std::abs(delta - step) < kSnapSeconds) delta = step;
        owed_ = std::min(owed_ + delta, kMostOwedSeconds);
        int steps = 0;
        while (owed_ + 1e-9 >= step && steps < kMostStepsPerFrame) {
            engine.Frame(static_cast<float>(step));
            owed_ -= step;
            ++steps;
        }
        if (steps == kMostStepsPerFrame) owed_ = 0.0;  // far behind: slow down, never spiral
        if (steps == 0) {
            // A display faster than the game's step: wait for the step to come due.
            eng::platform::WaitForStep(step - owed_);
            return !engine.QuitRequested() || !eng::platform::QuitEndsProgram();
        }
        // A frame that showed nothing new: the desktop sleeps until input or a timer.
        eng::platform::WaitWhileIdle(engine);
        if (!drawn_) {
            drawn_ = true;
            eng::shell::FirstFrameDrawn();
        }
        if (printFps_) PrintFps();
        if (!engine.QuitRequested()) return true;
        if (eng::platform::QuitEndsProgram()) return false;
        // A page cannot close its tab: quitting goes back to the start of the game.
        engine.CancelQuit();
        engine.ReloadScene();
        return true;
    }

    bool vsync() const { return runtime_.render() && runtime_.render()->window().vsync(); }

private:
    // One line a second: what the window showed and what it was spared.
    void PrintFps() {
        const eng::RenderSystem* rs = runtime_.render();
        if (!rs) return;
        ++loops_;
        const Uint64 now = SDL_GetPerformanceCounter();
        const double seconds = static_cast<double>(now - reportStart_) / freq_;
        if (seconds < 1.0) return;
        const std::uint64_t shown = rs->framesPresented(), skipped = rs->framesSkipped();
        std::printf("fps: %.1f presented, %.1f unchanged skipped, %.1f loops a second\n",
                    static_cast<double>(shown - shown_) / seconds,
                    static_cast<double>(skipped - skipped_) / seconds,
                    static_cast<double>(loops_) / seconds);
        std::fflush(stdout);
        shown_ = shown;
        skipped_ = skipped;
        loops_ = 0;
        reportStart_ = now;
    }

    eng::Runtime& runtime_;
    static constexpr double kSnapSeconds = 0.002;
    static constexpr double kMostOwedSeconds = 0.25;
    static constexpr int kMostStepsPerFrame = 4;
    double freq_;
    Uint64 last_;
    double owed_ = 0.0;  // real time not yet played
    bool drawn_ = false;
    bool printFps_ = false;
    Uint64 reportStart_ = 0;
    std::uint64_t shown_ = 0, skipped_ = 0;
    long loops_ = 0;
};

// The outside services: the "services" settings of game_data.json with the command line's
// overrides, and their desktop implementations.
void InstallServices(const pelko::CommandLine& cl, eng::Engine& engine,
                     const std::filesystem::path& dataDir) {
    eng::services::ServiceSettings settings;
    try {
        settings = eng::services::ServiceSettings::Load(eng::FindContentDir() / "game_data.json");
    } catch (const std::exception& e) {
        eng::Log::Error(e.what());
    }
    if (!cl.scoreService.empty()) settings.scoreService = cl.scoreService;
    if (!cl.socialDeviceAuth.empty())
        settings.social.deviceAuthorizationEndpoint = cl.socialDeviceAuth;
    if (!cl.socialToken.empty()) settings.social.tokenEndpoint = cl.socialToken;
    if (!cl.socialGraph.empty()) settings.social.graphBase = cl.socialGraph;
    if (!cl.socialClientId.empty()) settings.social.clientId = cl.socialClientId;
    auto& registry = engine.EmplaceSystem<eng::services::ServiceRegistry>(std::move(settings));
    eng::services::InstallDesktopServices(registry, dataDir);
    // Said once here rather than at every visit of the start screen.
    if (!registry.social || !registry.social->IsAvailable())
        eng::Log::Info("social login: not configured on this device, so it is not offered");
}

// The quiz scene; bundled content needs no network, so its connectivity probe always answers.
void UseQuizScene(const pelko::CommandLine& cl, eng::Engine& engine,
                  const std::filesystem::path& dataDir) {
    pelko::QuizSceneOptions options = SceneOptions(cl);
    options.loginAtStart = true;
    const std::filesystem::path records = dataDir.empty() ? dataDir : dataDir / "records";
    // "Watch your best game" plays the best record here, in this window, and comes back.
    auto& replays = engine.EmplaceSystem<pelko::ReplaySession>(engine, SceneOptions(cl));
    engine.SetSceneBuilder([options, records, &replays](eng::Scene& scene) {
        pelko::QuizSceneOptions o = options;
        const bool back = replays.Returning();
        if (back) o.loginAtStart = false;  // the player came through it already
        pelko::BuildQuizScene(scene, o);
        scene.CreateObject("GameRecorder")->AddComponent<pelko::GameRecorder>()->folder = records;
        if (auto* watch = scene.FindObjectOfType<pelko::WatchBestGame>(true);
            watch && !records.empty()) {
            const std::filesystem::path best = pelko::GameRecorder::BestFile(records);
            watch->available = [best] {
                std::error_code ec;
                return std::filesystem::is_regular_file(best, ec);
            };
            watch->watch = [best, &replays] { replays.Watch(best); };
        }
        if (back) pelko::ReplaySession::OpenStatistics(scene);
    });
}

int RunHeadless(const pelko::CommandLine& cl, const std::filesystem::path& dataDir) {
    eng::Runtime runtime(Options(cl, dataDir, true));
    eng::Engine& engine = runtime.engine();
    InstallServices(cl, engine, dataDir);
    UseQuizScene(cl, engine, dataDir);
    engine.LoadScene();
    long frames = cl.frames.value_or(0);
    for (long i = 0; i < frames && !engine.QuitRequested(); ++i) engine.Step();
    engine.Quit();
    return 0;
}

int RunWindowed(const pelko::CommandLine& cl, const std::filesystem::path& dataDir) {
    // Owned by the loop: in a browser the loop outlives this call.
    eng::RuntimeOptions options = Options(cl, dataDir, false);
    options.rememberWindow = eng::platform::RemembersWindow();
    options.fullscreen = cl.fullscreen;
    auto runtime = std::make_shared<eng::Runtime>(options);
    eng::Engine& engine = runtime->engine();
    eng::platform::EngineStarted(engine);
    InstallServices(cl, engine, dataDir);
    UseQuizScene(cl, engine, dataDir);
    engine.LoadScene();
    auto frame = std::make_shared<WindowFrame>(*runtime, cl.printFps);
    const bool vsync = frame->vsync();
    eng::platform::RunMainLoop([runtime, frame] { return frame->Step(); }, vsync);
    return 0;
}

// A window opened on one of the screenshot screens, then the game goes on from there in real
// time: to look at a screen in motion, and to measure what it costs the machine.
int RunPlayFrom(const pelko::CommandLine& cl, const std::filesystem::path& dataDir) {
    const pelko::ScreenDef* screen = pelko::FindScreen(cl.playFrom);
    if (!screen) {
        std::fprintf(stderr, "pelko: no screen named '%s' (see --list-screens)\n",
                     cl.playFrom.c_str());
        return 2;
    }
    auto runtime = std::make_shared<eng::Runtime>(
        Options(cl, cl.dataDir.empty() ? std::filesystem::path() : dataDir, false));
    if (!runtime->render() || !runtime->render()->hasRenderer()) {
        std::fprintf(stderr, "pelko: no renderer to show the screen with\n");
        return 1;
    }
    pelko::ScreenContext ctx{*runtime, cl.language};
    if (!screen->show(ctx)) {
        std::fprintf(stderr, "pelko: the screen '%s' could not be shown\n", cl.playFrom.c_str());
        return 1;
    }
    runtime->engine().RunSeconds(screen->settleSeconds);
    std::printf("play-from: the screen '%s' is shown\n", cl.playFrom.c_str());
    std::fflush(stdout);
    auto frame = std::make_shared<WindowFrame>(*runtime, cl.printFps);
    const bool vsync = frame->vsync();
    eng::platform::RunMainLoop([runtime, frame] { return frame->Step(); }, vsync);
    return 0;
}

// The bot plays whole games through the real scene; one line per game, then the summary.
int RunAutoplay(const pelko::CommandLine& cl, const std::filesystem::path& dataDir) {
    auto wallStart = std::chrono::steady_clock::now();
    // The bot never touches the player's store unless a folder is named.
    eng::RuntimeOptions options =
        Options(cl, cl.dataDir.empty() ? std::filesystem::path() : dataDir, cl.headless);
    eng::Runtime runtime(options);
    eng::Engine& engine = runtime.engine();
    std::string language = cl.language.empty() ? "Georgian" : cl.language;
    if (!runtime.localization().HasLanguage(language)) {
        std::fprintf(stderr, "pelko: unknown language '%s'\n", language.c_str());
        return 2;
    }
    pelko::AppData::SetCurrentLanguage(language);
    // With a score service named the bot's games report to it, as a player's do.
    if (!cl.scoreService.empty()) InstallServices(cl, engine, options.dataDir);
    pelko::AutoplaySettings settings;
    settings.games = static_cast<int>(cl.games);
    settings.accuracy = cl.accuracy;
    settings.maxLevels = static_cast<int>(cl.maxLevels);
    settings.seed = cl.seed;
    settings.pauseChance = cl.pauses;
    pelko::QuizSceneOptions sceneOptions = SceneOptions(cl);
    // With a data folder the bot's games are recorded there, as a player's are.
    const std::filesystem::path records =
        cl.dataDir.empty() ? std::filesystem::path() : dataDir / "records";
    engine.SetSceneBuilder([sceneOptions, settings, records](eng::Scene& scene) {
        pelko::BuildQuizScene(scene, sceneOptions);
        eng::GameObject* botObj = scene.CreateObject("AutoplayBot");
        auto* bot = botObj->AddComponent<pelko::AutoplayBot>();
        bot->settings = settings;
        bot->onGame = [](int index, const pelko::AutoplayGame& g) {
            std::printf("%s\n", pelko::AutoplayGameLine(index, g).c_str());
            std::fflush(stdout);
        };
        botObj->AddComponent<pelko::GameRecorder>()->folder = records;
    });
    engine.LoadScene();
    // Looked up again only when a scene reload made a new one.
    eng::Handle<pelko::AutoplayBot> found;
    auto bot = [&engine, &found]() -> pelko::AutoplayBot* {
        if (!found) found = engine.GetScene().FindObjectOfType<pelko::AutoplayBot>();
        return found.Get();
    };
    // The bot stops a game that makes no progress; this bound only guards against a bot that
    // cannot even look (no scene).
    const double limit = 7200.0 * settings.games;
    if (cl.headless) {
        while (!engine.QuitRequested() && eng::Time::GameTimeExact() < limit) {
            engine.Step();
            pelko::AutoplayBot* b = bot();
            if (b && b->done()) break;
        }
    } else {
        // As fast as the display lets it: the bot does not wait for the target frame rate.
        WindowFrame frame(runtime);
        eng::platform::RunMainLoop(
            [&] {
                if (!frame.Step()) return false;
                pelko::AutoplayBot* b = bot();
                return !(b && b->done());
            },
            true);
    }
    // The last game's report leaves before the bot does (bounded: a service that does not take
    // it leaves it in the outbox for the next run).
    if (auto* reg = eng::services::ServiceRegistry::Current(); reg && cl.headless)
        if (auto board =
                std::dynamic_pointer_cast<eng::services::ScoreServiceLeaderboard>(reg->games)) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (board->QueuedReports() > 0 && board->FailedTries() == 0 &&
                   std::chrono::steady_clock::now() < until) {
                engine.Step();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
    pelko::AutoplayBot* b = bot();
    if (!b) return 1;
    double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("%s\n", pelko::AutoplaySummary(b->totals(), wall).c_str());
    std::printf("%s\n", pelko::AutoplayBossSummary(b->totals()).c_str());
    bool complete = b->done() && !b->stalled();
    engine.Quit();
    if (!complete) {
        std::fprintf(stderr, "pelko: the bot could not finish its games\n");
        return 1;
    }
    // What the games earned must be in the store, or the run did not do its job.
    if (!eng::Prefs::Store().Flush()) {
        std::fprintf(stderr, "pelko: the player's data could not all be saved in %s\n",
                     dataDir.string().c_str());
        return 1;
    }
    return 0;
}

// Every rule content must satisfy; each fault with its file and member path; 1 on any.
// Warnings (repeats) are printed too but do not fail.
int RunValidateContent(const pelko::CommandLine& cl) {
    std::filesystem::path content =
        cl.contentDir.empty() ? eng::FindContentDir() : std::filesystem::path(cl.contentDir);
    pelko::ContentReport report = pelko::ValidateContent(content, eng::FindAssetsDir());
    // A fault in a Georgian document is reported once, where the designer edits it: its
    // Latin twin is not compared, and the tool's own word on it only when the checks above
    // found nothing in that file.
    auto alreadyReported = [&](const std::filesystem::path& file) {
        const std::string relative = std::filesystem::relative(file, content).generic_string();
        for (const std::string& f : report.faults)
            if (f.rfind(relative, 0) == 0 || f.find(" " + relative + ":") != std::string::npos ||
                f.find(file.string()) != std::string::npos)
                return true;
        return false;
    };
    try {
        std::vector<pelko::tools::SourceFault> sourceFaults;
        std::vector<std::filesystem::path> differing =
            pelko::tools::CheckContent(content, &sourceFaults);
        for (const auto& fault : sourceFaults)
            if (!alreadyReported(fault.path)) report.faults.push_back(fault.message);
        for (const auto& file : differing) {
            // A Latin file made from a Georgian one already at fault is not a second fault.
            if (file.parent_path().filename() != "" &&
                alreadyReported(file.parent_path().parent_path() / "Georgian" / file.filename()))
                continue;
            report.faults.push_back(std::filesystem::relative(file, content).generic_string() +
                                    ": differs from the transliteration of its Georgian source "
                                    "(run pelko_translit --all)");
        }
    } catch (const std::exception& e) {
        report.faults.push_back(e.what());
    }
    for (const std::string& f : report.faults) std::printf("%s\n", f.c_str());
    for (const std::string& w : report.warnings) std::printf("%s\n", w.c_str());
    for (const std::string& c : report.subjectCounts) std::printf("%s\n", c.c_str());
    for (const std::string& c : report.cueTable) std::printf("%s\n", c.c_str());
    std::printf(
        "content: %d subjects, %d documents, %d statements, %d boss questions, %zu "
        "fault(s), %zu warning(s)\n",
        report.subjects, report.documents, report.statements, report.bossQuestions,
        report.faults.size(), report.warnings.size());
    return report.faults.empty() ? 0 : 1;
}

// Plays a record back through the real scene, from a fresh store, with its seed and frame step,
// and says whether every game ends as recorded: 0 when it does, 1 when not, 2 for a bad record.
int RunReplay(const pelko::CommandLine& cl) {
    std::ifstream in(cl.replay, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "pelko: cannot read the record %s\n", cl.replay.c_str());
        return 2;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    auto record = pelko::RecordFromJson(text, &why);
    if (!record) {
        std::fprintf(stderr, "pelko: %s is not a game record: %s\n", cl.replay.c_str(),
                     why.c_str());
        return 2;
    }
    pelko::CommandLine replayLine = cl;
    replayLine.seed = record->seed;
    eng::RuntimeOptions options = Options(replayLine, {}, cl.headless);
    options.engine.fixedFrameTime = record->frameTime;
    eng::Runtime runtime(options);
    eng::Engine& engine = runtime.engine();
    if (!record->language.empty()) pelko::AppData::SetCurrentLanguage(record->language);
    pelko::RestoreRecordMemory(*record);
    pelko::QuizSceneOptions sceneOptions = SceneOptions(cl);
    const pelko::GameRecord wanted = *record;
    engine.SetSceneBuilder([sceneOptions, wanted](eng::Scene& scene) {
        pelko::BuildQuizScene(scene, sceneOptions);
        eng::GameObject* obj = scene.CreateObject("RecordPlayer");
        obj->AddComponent<pelko::RecordPlayer>()->record = wanted;
        obj->AddComponent<pelko::GameRecorder>();
    });
    engine.LoadScene();
    auto recorder = [&engine] { return engine.GetScene().FindObjectOfType<pelko::GameRecorder>(); };
    // After the last press a game still plays out to its end (a game-over, a boss ending).
    const long lastFrame = wanted.events.empty() ? 0 : wanted.events.back().frame;
    const long limit = lastFrame + static_cast<long>(1200.0f / wanted.frameTime);
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    while (!engine.QuitRequested() && eng::Time::FrameCount() < limit) {
        Uint64 start = SDL_GetPerformanceCounter();
        engine.Step();  // the recorded frame step, also in a window: the same frames
        pelko::GameRecorder* r = recorder();
        if (r && r->record().games.size() >= wanted.games.size()) break;
        if (!cl.headless) {
            double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / freq;
            if (spent < wanted.frameTime)
                std::this_thread::sleep_for(
                    std::chrono::duration<double>(wanted.frameTime - spent));
        }
    }
    pelko::GameRecorder* r = recorder();
    std::vector<pelko::RecordedGame> got =
        r ? r->record().games : std::vector<pelko::RecordedGame>{};
    engine.Quit();
    bool same = got.size() == wanted.games.size();
    for (std::size_t i = 0; i < wanted.games.size(); ++i) {
        const std::string want = pelko::RecordSummary(wanted.games[i]);
        const std::string have = i < got.size() ? pelko::RecordSummary(got[i]) : "(not reached)";
        std::printf("game %zu recorded %s\n", i + 1, want.c_str());
        std::printf("game %zu replayed %s\n", i + 1, have.c_str());
        same = same && want == have;
    }
    if (r && !wanted.content.empty() && r->record().content != wanted.content)
        std::printf("replay: the questions differ from the recorded game's\n");
    std::printf("replay: %s\n", same ? "the same as recorded" : "differs from the record");
    return same ? 0 : 1;
}

int ListScreens() {
    for (const pelko::ScreenDef& s : pelko::AllScreens())
        std::printf("%-22s %s\n", s.name.c_str(), s.description.c_str());
    return 0;
}

// Renders one screen. A real window when a display is there (unless --headless), so the same
// command checks the windowed path under xvfb-run; otherwise the headless software renderer.
int RunScreenshot(const pelko::CommandLine& cl, const std::filesystem::path& dataDir) {
    std::string name = cl.screen.empty() ? "gallery" : cl.screen;
    const pelko::ScreenDef* screen = pelko::FindScreen(name);
    if (!screen) {
        std::fprintf(stderr, "pelko: no screen named '%s' (see --list-screens)\n", name.c_str());
        return 2;
    }
    bool headless = cl.headless || !eng::Window::DisplayAvailable();
    // A screenshot never touches the player's store unless a folder is named.
    eng::RuntimeOptions options =
        Options(cl, cl.dataDir.empty() ? std::filesystem::path() : dataDir, headless);
    options.engine.headless = true;  // fixed frame steps: the same picture every run
    if (options.render) options.render->drawEveryFrame = false;
    options.audio = eng::AudioOptions{.mode = eng::AudioMode::Null};
    eng::Runtime runtime(options);
    if (!runtime.render() || !runtime.render()->hasRenderer()) {
        std::fprintf(stderr, "pelko: no renderer for the screenshot\n");
        return 1;
    }
    pelko::ScreenContext ctx{runtime, cl.language};
    if (!screen->show(ctx)) {
        std::fprintf(stderr, "pelko: the screen '%s' could not be shown\n", name.c_str());
        return 1;
    }
    runtime.engine().RunSeconds(screen->settleSeconds);
    const int w = cl.windowSize ? cl.windowSize->first : eng::kLogicalWidth;
    const int h = cl.windowSize ? cl.windowSize->second : eng::kLogicalHeight;
    if (!runtime.render()->Screenshot(cl.screenshot, w, h)) return 1;
    const eng::RenderSystem::FrameStats& stats = runtime.render()->lastFrame();
    const unsigned long long calls = stats.drawCalls, triangles = stats.triangles;
    if (!cl.vectorScreenshot.empty()) {
        runtime.render()->SetUseAtlas(false);
        if (!runtime.render()->Screenshot(cl.vectorScreenshot, w, h)) return 1;
    }
    std::printf("%s: screen '%s' (%s renderer, %llu draw calls, %llu triangles)\n",
                cl.screenshot.c_str(), name.c_str(),
                runtime.render()->window().rendererName().c_str(), calls, triangles);
    runtime.engine().Quit();
    return 0;
}

int Dispatch(const pelko::CommandLine& cl) {
    std::filesystem::path dataDir =
        cl.dataDir.empty() ? eng::DefaultDataDir() : std::filesystem::path(cl.dataDir);
    // Playing keeps coins and progress: without a private folder for them, say so and stop.
    const bool playing = !cl.listScreens && !cl.validateContent && cl.screenshot.empty() &&
                         !cl.autoplay && cl.replay.empty() && cl.playFrom.empty();
    if (playing && dataDir.empty()) {
        std::fprintf(stderr,
                     "pelko: no folder for the player's data: set HOME (or an absolute "
                     "XDG_DATA_HOME), or give --data-dir DIR\n");
        return 2;
    }
    // The bot and screenshots use a store only when a folder is named.
    const bool usesDataDir = playing || !cl.dataDir.empty();
    if (usesDataDir && !cl.listScreens && !cl.validateContent) {
        if (std::string why = eng::PrepareDataDir(dataDir, !cl.dataDir.empty()); !why.empty()) {
            std::fprintf(stderr, "pelko: %s\n", why.c_str());
            return 2;
        }
        // The store refuses any link on its path; the folder's own path has none.
        std::error_code ec;
        if (auto real = std::filesystem::canonical(dataDir, ec); !ec) dataDir = real;
    }
    if (cl.safeArea)
        eng::Screen::SetSafeInsets(static_cast<float>(cl.safeArea->first),
                                   static_cast<float>(cl.safeArea->second));
    pelko::FPSDisplay::SetForced(cl.showFps);
    if (cl.listScreens) return ListScreens();
    if (cl.validateContent) return RunValidateContent(cl);
    if (!cl.screenshot.empty()) return RunScreenshot(cl, dataDir);
    if (cl.autoplay) return RunAutoplay(cl, dataDir);
    if (!cl.playFrom.empty()) return RunPlayFrom(cl, dataDir);
    if (!cl.replay.empty()) return RunReplay(cl);
    if (cl.headless) return RunHeadless(cl, dataDir);
    return RunWindowed(cl, dataDir);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto cl = pelko::ParseCommandLine(args, error);
    if (!cl) {
        std::fprintf(stderr, "pelko: %s\n\n%s", error.c_str(), pelko::UsageText().c_str());
        return 2;
    }
    if (cl->help) {
        std::fputs(pelko::UsageText().c_str(), stdout);
        return 0;
    }
    if (cl->version) {
        std::printf("pelko %s\n", PELKO_VERSION);
        return 0;
    }
    int code = Dispatch(*cl);
    // Every system is gone by now; SDL's own state goes last.
    SDL_Quit();
    return code;
}
