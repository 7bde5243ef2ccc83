#pragma once
// The listener: one global volume over everything heard (0..1). Unlike the mixer level it is
// not tweened by the game: 0 silences the very next mixed block.
namespace eng {

class AudioListener {
public:
    static float volume() { return volume_; }
    // Clamped to [0, 1]; a value that is not a number is ignored.
    static void SetVolume(float volume);
    // Back to 1 (a new audio system starts from a full listener).
    static void Reset() { volume_ = 1.0f; }

private:
    static inline float volume_ = 1.0f;
};

}  // namespace eng
