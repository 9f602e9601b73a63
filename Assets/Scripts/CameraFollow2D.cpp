/*
 * Glides the view toward a look-ahead point beside a target that the profile can change during
 * play. OnCreate snaps to the player; each Update then picks the target by "Cam", takes the side
 * from its movement and covers a share of the remaining distance. FindPlayer also sets lastX,
 * which gives the first Update a position to compare with.
 */
#include "CameraFollow2D.h"

#include "GameObject.h"
#include "Profile.h"

#include <cmath>

void CameraFollow2D::DeclareFields(eng::FieldVisitor& f) {
    f("dumping", dumping);
    f("m_ViewWidth", m_ViewWidth);
    f("m_ViewHeight", m_ViewHeight);
    f("offset", offset);
    f("isLeft", isLeft);
    f.Optional("player", player);
    f("lastX", lastX);
    f("WhoOnCam", WhoOnCam);
    f.Optional("m_OrthographicCamera", m_OrthographicCamera);
}

void CameraFollow2D::OnCreate() {
    // The side comes from isLeft alone, so a negative offset from the scene must not flip it.
    offset.x = std::fabs(offset.x);
    FindPlayer(isLeft);
}

void CameraFollow2D::FindPlayer(bool playerIsLeft) {
    player = FindWithTag("Player");
    if (!player) return;
    const eng::Vec3 target = player->Position();
    lastX = eng::RoundHalfEven(target.x);
    const float z = gameObject().Position().z;
    if (playerIsLeft)
        gameObject().SetPosition({target.x - offset.x, target.y - offset.y, z});
    else
        gameObject().SetPosition({target.x + offset.x, target.y + offset.y, z});
}

void CameraFollow2D::FollowTagged(const char* tag) {
    if (eng::GameObject* found = FindWithTag(tag)) player = found;
}

void CameraFollow2D::Update() {
    WhoOnCam = Prefs().GetInt("Cam");
    if (WhoOnCam == 1) FollowTagged("Boss5");
    if (WhoOnCam == 2) FollowTagged("Player");
    if (WhoOnCam == 3) {
        FollowTagged("Boss2");
        Invoke("Sizing", &CameraFollow2D::Sizing, kBossViewDelay);
    }
    if (!player) return;

    const eng::Vec3 target = player->Position();
    // Comparing whole units hides small jitter: 3.2 and 3.4 both round to 3, and the side stays.
    const int x = eng::RoundHalfEven(target.x);
    if (x > lastX)
        isLeft = false;
    else if (x < lastX)
        isLeft = true;
    lastX = x;

    const eng::Vec3 c = gameObject().Position();
    const eng::Vec3 aim{isLeft ? target.x - offset.x : target.x + offset.x, target.y + offset.y, c.z};
    // It glides on the play clock: over a paused match the view stays where it stood.
    const float t = eng::Clamp01(dumping * DeltaTime(eng::Clock::Play));
    // With dumping 1.5 and a 0.02 s frame, t is 0.03 and 3% of the gap closes; the clamp keeps a
    // long frame from overshooting.
    gameObject().SetPosition({c.x + (aim.x - c.x) * t, c.y + (aim.y - c.y) * t, c.z});
}

void CameraFollow2D::Sizing() {
    if (m_OrthographicCamera) m_OrthographicCamera->orthographicSize = kBossViewSize;
}

ZS_REGISTER_COMPONENT(CameraFollow2D);
