// The engine's own component classes. They register here, explicitly, so
// that a static link of the engine never drops one.
#include "EngineComponents.h"

#include "Animator.h"
#include "Audio.h"
#include "Graphics.h"
#include "Physics.h"
#include "Registry.h"
#include "Ui.h"

namespace eng {

void RegisterEngineComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry& registry = Registry::Get();
    registry.Add<Body>("Body");
    registry.Add<CircleCollider>("CircleCollider");
    registry.Add<BoxCollider>("BoxCollider");
    registry.Add<SpriteRenderer>("SpriteRenderer");
    registry.Add<Camera>("Camera");
    registry.Add<PostProcessVolume>("PostProcessVolume");
    registry.Add<AudioSource>("AudioSource");
    registry.Add<Animator>("Animator");
    registry.Add<Canvas>("Canvas");
    registry.Add<RectTransform>("RectTransform");
    registry.Add<Image>("Image");
    registry.Add<Text>("Text");
    registry.Add<Button>("Button");
    registry.Add<Joystick>("Joystick");
}

} // namespace eng
