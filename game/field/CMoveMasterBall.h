#pragma once
// Brings a launcher ball with a face to life: after a pause it slides between the side
// walls, jumps and falls back, or both, by its face; bounces and landings animate it and ask
// for a movement sound. The field redraws the aiming line from the ball's place every tick.

class CBall;
class CSrcStorage;

class CMoveMasterBall {
public:
    // The launcher's resting height (clip top).
    static constexpr int kLauncherY = 530;

    explicit CMoveMasterBall(CSrcStorage* params);

    // Once per tick with the field's launcher ball (or none).
    void Update(CBall* ball);
    void MoveHorizontal();
    void MoveVertical();

    // The right-most clip x of a sliding ball.
    int RightLimit() const;

    CBall* m_ball = nullptr;
    CSrcStorage* m_params;
    int m_time = 0;
    double m_vel_x;
    double m_vel_y;
    double m_accel_y;
    int m_mode = 0;

private:
    // A bounce or a landing: the ball animates and asks for its movement sound.
    void Bounce();
};
