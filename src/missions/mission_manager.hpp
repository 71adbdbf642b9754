#pragma once

#include "platform/component.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace pc {

class GameplayManager;
class Text;

// Holds the scene's missions and drives one at a time from its offer to its reward: the
// offer panel, the preview, the start, the countdown, the payment and the restore.
class MissionManager final : public Component {
public:
    struct ResetObject {
        Ref<GameObject> Object;
        Ref<GameObject> ResetTransform;
    };

    struct MissionInfo {
        int MissionNumber = 0;
        std::string MissionTitle;
        std::string MissionShortDiscription;
        std::string MissionDescription;
        int WinAmount = 0;
        bool IsTimeLimited = false;
        float MissionTime = 0;
        std::vector<Ref<GameObject>> EnableMissionObjects;
        std::vector<Ref<GameObject>> EnableObjectsOnMissionStart;
        std::vector<Ref<GameObject>> EnableMissionObjectsBeforeMissionStart;
        std::vector<Ref<GameObject>> DisableMissionObjectsBeforeMissionStart;
        std::vector<Ref<GameObject>> DisableObjectsInMissions;
        std::vector<ResetObject> ObjectsToReset;
        Ref<GameObject> FollowTarget;
        Ref<Component> MissionTimeline;
    };

    static constexpr float kCameraMoveSoundDelay = 1.2f;
    static constexpr float kStartDelay = 0.5f;
    static constexpr float kCheckMissionDelay = 4.0f;
    static constexpr float kOutcomeDelay = 2.0f;

    static constexpr std::string_view kPlaySoundEffectCameraMove = "PlaySoundEffectCameraMove";
    static constexpr std::string_view kStartNow = "StartNow";
    static constexpr std::string_view kEnableMissions = "EnableMissions";
    static constexpr std::string_view kEnableCheckMission = "EnableCheckMission";

    static inline Ref<MissionManager> Instance;

    std::vector<MissionInfo> Missions;
    Ref<GameObject> MissionsContainer;
    Ref<Text> MissionTitleText;
    Ref<Text> MissionDescriptionText;
    Ref<Text> WinAmountText;
    Ref<Text> MissionShortDiscription;
    float EnableMissionAfterTime = 8;
    Ref<Text> TimmerText;
    Ref<Text> CashWonText;
    Ref<GameObject> MissionInfoPanel;
    Ref<GameplayManager> gameManager;
    int MissionSelected = 0;
    bool IsInMission = false;
    float MissionTimeLeft = 0;
    bool checkMission = false;

    MissionManager();

    // Offers the mission; false when the offer was not made (latch set or no such mission),
    // in which case nothing here has changed.
    bool PlayerEnterInMissionSelection(int missionIndex);
    void AcceptMission();
    void DeclineMission();
    void GiveCash();
    void MissionOver();

    // The countdown text for a number of seconds left: "01:05" for 65.3.
    [[nodiscard]] static std::string timer_text(float seconds);

private:
    void awake() override;
    void start() override;
    void update() override;

    void PlaySoundEffectCameraMove();
    void StartNow();
    void EnableMissions();
    void EnableCheckMission();
    void EnableMission();
    void DisableMission();

    [[nodiscard]] MissionInfo* selected();
    void set_timeline(bool on);
    void switch_all(const std::vector<Ref<GameObject>>& list, bool on, std::string_view list_name);
    void show_container(bool on);
};

}  // namespace pc
