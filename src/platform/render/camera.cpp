/*
 * Maps between world units, screen pixels and renderer pixels for an orthographic view, and keeps
 * the list of enabled cameras that main() picks from. The conversions derive from the half height
 * FitHalfHeight gives, so a change there moves them all together.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <vector>

#include "platform/core/fields.h"
#include "platform/core/scene_object.h"
#include "platform/input/input.h"

namespace kast {

namespace {
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}
} // namespace

Camera* Camera::main() {
    Camera* any = nullptr;
    for (Camera* c : Cameras()) {
        if (c->CompareTag("MainCamera")) {
            return c;
        }
        if (any == nullptr) {
            any = c;
        }
    }
    return any;
}

// Appending keeps the list in enabling order, so a camera that is disabled and enabled again goes
// to the back of main()'s search.
void Camera::OnEnable() { Cameras().push_back(this); }
void Camera::OnDisable() { std::erase(Cameras(), this); }

void Camera::Describe(Fields& f) {
    f("orthographicSize", orthographicSize);
    f("designAspect", designAspect);
    f("backgroundColor", backgroundColor);
}

float Camera::aspect() const {
    return Screen::height > 0 ? static_cast<float>(Screen::width) / static_cast<float>(Screen::height) : 0.5625f;
}

Bounds Camera::ViewBounds() const { return Bounds::FromCenter(transform().position(), viewSize() * 0.5f); }

// On a 1080 by 1920 screen with size 5, pixel (1080, 960) lies 2.8125 units right of the camera. A
// screen dimension of 0 falls back to the camera's centre on that axis.
Vec2 Camera::ScreenToWorldPoint(Vec2 screen) const {
    Vec2 size = viewSize();
    Vec2 n{Screen::width > 0 ? screen.x / static_cast<float>(Screen::width) : 0.5f,
           Screen::height > 0 ? screen.y / static_cast<float>(Screen::height) : 0.5f};
    return transform().position() + Vec2{(n.x - 0.5f) * size.x, (n.y - 0.5f) * size.y};
}

Vec2 Camera::WorldToScreenPoint(Vec2 world) const {
    Vec2 size = viewSize();
    Vec2 d = world - transform().position();
    return {(d.x / size.x + 0.5f) * static_cast<float>(Screen::width),
            (d.y / size.y + 0.5f) * static_cast<float>(Screen::height)};
}

// Size 5 authored for 0.5625 becomes 5.625 on a 0.5 screen, where the width is still 5.625 units.
float Camera::FitHalfHeight(float size, float screenAspect, float designAspect) {
    if (designAspect > 0.0f && screenAspect > 0.0f && screenAspect < designAspect) {
        return size * designAspect / screenAspect;
    }
    return size;
}

float Camera::PixelsPerUnit() const {
    const float half = ViewHalfHeight();
    return half > 0 ? static_cast<float>(Screen::height) / (half * 2.0f) : 1.0f;
}

Affine2 Camera::WorldToPixelMatrix(int pixelWidth, int pixelHeight) const {
    // The view's height on a target of this aspect; its width follows.
    const float targetAspect =
        pixelHeight > 0 ? static_cast<float>(pixelWidth) / static_cast<float>(pixelHeight) : aspect();
    float h = FitHalfHeight(orthographicSize, targetAspect, designAspect) * 2.0f;
    float scale = h > 0 ? static_cast<float>(pixelHeight) / h : 1.0f;
    // The translation puts the camera's position at the target's centre: at 540 by 960 with scale
    // 96 and the camera at (1, 2), tx is 174 and ty is 672, which maps (1, 2) to (270, 480).
    Vec2 c = transform().position();
    Affine2 m;
    m.a = scale;
    m.b = 0;
    m.c = 0;
    m.d = -scale;
    m.tx = static_cast<float>(pixelWidth) * 0.5f - c.x * scale;
    m.ty = static_cast<float>(pixelHeight) * 0.5f + c.y * scale;
    return m;
}

} // namespace kast
