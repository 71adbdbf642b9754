#pragma once

#include "platform/component.hpp"

#include <vector>

namespace pc {

class FollowCamera;
class MotorbikeController;

// Puts the chosen bike into the gameplay scene, hands it to the follow camera and the
// navigation overlay, and freezes or releases it for the rest of the game.
class VehicleGameplayHandler final : public Component {
public:
    struct VehicleInfo {
        Ref<GameObject> VehicleModel;
        Ref<GameObject> VehicleRider;
    };

    static constexpr float kStoppedDrag = 9.0f;
    static constexpr float kRunningDrag = 0.0f;

    static inline Ref<VehicleGameplayHandler> Instance;

    std::vector<VehicleInfo> Vehicles;
    Ref<FollowCamera> bikeCamera;
    Ref<GameObject> CurrentPlayer;
    Ref<MotorbikeController> bikeControl;

    void StopBike();
    void StartBike();

private:
    void awake() override;
    void start() override;

    [[nodiscard]] int selected_index() const;
    void set_drag(float drag);
};

}  // namespace pc
