#pragma once
// The authored levels of the progress mode (content/levels/levels.json):
//
//   {"levels": [{"scenery": "Istoria", "speed": 3.6, "length": 60,
//                "gaps": [[24, 26]], "obstacles": [{"x": 12, "type": "crate"}],
//                "checkpoints": [20, 40], "pickups": [{"x": 30, "y": 1, "type": "coin"}]}]}
//
// Distances are world units from the start line along the run; the finish line stands at
// `length`. Obstacle types: crate, spikes, barrier; pick-up types: coin, slowmo, shield.
#include <filesystem>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace pelko {

struct LevelObstacle {
    float x = 0.0f;
    std::string type;
};

struct LevelPickup {
    float x = 0.0f;
    float y = 0.0f;  // above the ground
    std::string type;
};

struct LevelData {
    std::string scenery = "Istoria";  // <scenery>_Level_0.. and <scenery>_Background_0
    float speed = 4.0f;               // run speed, units per second
    float length = 60.0f;
    std::vector<glm::vec2> gaps;  // [start, end] of every pit
    std::vector<LevelObstacle> obstacles;
    std::vector<float> checkpoints;
    std::vector<LevelPickup> pickups;
};

// The runner's jump, shared by the game and the checks that keep levels beatable.
struct JumpPhysics {
    static constexpr float kGravity = 9.81f * 2.4f;
    static constexpr float kVelocity = 8.5f;
    static float Airtime() { return 2.0f * kVelocity / kGravity; }
    static float Height() { return kVelocity * kVelocity / (2.0f * kGravity); }
};

// Obstacle sizes (width, height) in world units; zero for an unknown type.
glm::vec2 ObstacleSize(const std::string& type);

// Reads every level; a fault of the file or of one level throws with the file and member path.
std::vector<LevelData> LoadLevels(const std::filesystem::path& file);
// Every fault of the file, one line each naming file and member; empty when it is sound.
// `sceneryNames` are the scenery templates that exist (empty: not checked).
std::vector<std::string> CheckLevelsFile(const std::filesystem::path& file,
                                         const std::vector<std::string>& sceneryNames);

// The validator's check: levels/levels.json of `contentDir`, when there is one (without it the
// mode plays a plain built-in level), against the scenery of `assetsDir`.
void CheckProgressLevels(const std::filesystem::path& contentDir,
                         const std::filesystem::path& assetsDir, std::vector<std::string>& faults);

}  // namespace pelko
