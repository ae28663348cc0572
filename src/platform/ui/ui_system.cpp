#include "platform/ui/ui_system.h"

#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/draw_hash.h"
#include "platform/render/renderer.h"
#include "platform/render/shape_paths.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_component.h"
#include "platform/ui/widget.h"

#include <algorithm>
#include <cmath>

namespace kast {

namespace {
constexpr float kInvisible = 0.001f; // a subtree this faint neither draws nor takes presses

template <class F> void ForEachUIComponent(SceneObject& o, F&& f) {
    // Index loop: a hook may add components.
    for (size_t i = 0; i < o.components().size(); ++i) {
        if (auto* c = dynamic_cast<UIComponent*>(o.components()[i].get()); c != nullptr && c->enabled()) {
            f(*c);
        }
    }
}

// The object's space in the canvas's: its transform, moved for its anchor when it sits right under
// the canvas on a screen of `screen` pixels.
Affine2 LocalOf(const SceneObject& o, const Affine2& parent, bool isRoot, const Canvas& canvas, Vec2 screen) {
    if (isRoot) {
        return {};
    }
    const Transform& t = o.transform;
    Vec2 position = t.localPosition();
    if (t.parent() == &canvas.transform()) {
        position += canvas.AnchorShift(o, screen.x, screen.y);
    }
    return parent * Affine2::Trs(position, t.localRotation(), t.localScale());
}

bool IsNestedCanvas(const SceneObject& o) {
    return o.GetComponent<Canvas>() != nullptr;
}

ScreenRect ToScreenRect(const Bounds& b) {
    return {b.min.x, b.min.y, b.max.x - b.min.x, b.max.y - b.min.y};
}

// The pointer is over the control's own rectangle.
bool Inside(const UIComponent& c, Vec2 canvasPoint) {
    const Widget* w = c.widget();
    return w != nullptr && w->Contains(canvasPoint);
}
} // namespace

UISystem& UISystem::Of(World& world) {
    if (auto* s = world.System<UISystem>()) {
        return *s;
    }
    return world.AddSystem(std::make_unique<UISystem>());
}

void UISystem::Add(Canvas& canvas) {
    if (std::find(m_canvases.begin(), m_canvases.end(), &canvas) == m_canvases.end()) {
        canvas.m_sequence = ++m_nextSequence;
        m_canvases.push_back(&canvas);
    }
}

void UISystem::Remove(Canvas& canvas) {
    std::erase(m_canvases, &canvas);
}

std::vector<Canvas*> UISystem::canvases() const {
    std::vector<Canvas*> out;
    for (Canvas* c : m_canvases) {
        if (c->IsAlive() && c->isActiveAndEnabled()) {
            out.push_back(c);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder : a->sequence() < b->sequence();
    });
    return out;
}

// --- drawing ---

void UISystem::Render(Renderer& renderer) {
    auto w = static_cast<float>(renderer.Width());
    auto h = static_cast<float>(renderer.Height());
    m_recording = m_cache.Supports(renderer);
    Renderer* target = &renderer;
    if (m_recording) {
        m_list.Reset(renderer);
        m_recorded.clear();
        m_itemIds.clear();
        target = &m_list;
        // Kept drawings hold the text measures and sizes of the renderer they were made for.
        if (m_keptFor != renderer.Serial()) {
            m_kept.clear();
            m_keptFor = renderer.Serial();
        }
        ++m_keptFrame;
    }
    for (Canvas* canvas : canvases()) {
        if (canvas->ScaleFor(w, h) <= 0.0f) {
            continue;
        }
        UIDrawContext base;
        base.renderer = target;
        base.canvas = canvas;
        base.clipStack = &m_clipStack;
        m_clipStack.clear();
        target->ClearClip();
        m_canvasToPixels = canvas->CanvasToPixelMatrix(w, h);
        DrawNode(canvas->gameObject(), {}, true, 1.0f, Color{}, base);
        if (!m_clipStack.empty()) {
            m_clipStack.clear();
            target->ClearClip();
        }
    }
    if (!m_recording) {
        return;
    }
    // Drawings of components that did not draw this frame (hidden, gone) are let go.
    std::erase_if(m_kept, [this](const auto& entry) { return entry.second.frame != m_keptFrame; });
    m_items.resize(m_recorded.size());
    for (size_t i = 0; i < m_recorded.size(); ++i) {
        m_items[i].id = m_itemIds[i];
        m_items[i].still = true; // a recording says all it draws
        m_items[i].key = m_recorded[i].hash;
        m_items[i].bounds = m_recorded[i].bounds;
    }
    m_cache.Draw(renderer, m_items, std::nullopt, [this, &renderer](size_t i) {
        m_list.Replay(m_recorded[i].first, m_recorded[i].end, renderer);
    });
    renderer.ClearClip();
    renderer.SetBlendMode(BlendMode::Normal);
}

DrawList::Item UISystem::Record(UIComponent& c, const UIDrawContext& ctx) {
    DrawHash key;
    if (!c.DrawKey(key)) {
        m_list.BeginItem();
        c.Draw(ctx);
        return m_list.EndItem();
    }
    // Everything of the context the drawing may take: where it lands, what the subtree multiplies
    // in, the widget's rectangle and the clip and blend in force.
    key.Matrix(ctx.localToPixels);
    key.Float(ctx.pixelsPerUnit);
    key.Float(ctx.alpha);
    key.Colour(ctx.tint);
    key.Value(ctx.widget != nullptr);
    if (ctx.widget != nullptr) {
        const Bounds rect = ctx.widget->LocalRect();
        key.Point(rect.min);
        key.Point(rect.max);
    }
    m_list.StateTo(key);
    const uint64_t digest = key.Digest();
    const auto id = reinterpret_cast<uintptr_t>(&c);
    KeptDrawing& kept = m_kept[id];
    kept.frame = m_keptFrame;
    if (kept.valid && kept.key == digest) {
        return m_list.Restore(kept.drawing);
    }
    m_list.BeginItem();
    c.Draw(ctx);
    const DrawList::Item item = m_list.EndItem();
    m_list.Keep(item, kept.drawing);
    kept.key = digest;
    kept.valid = true;
    return item;
}

void UISystem::DrawNode(SceneObject& o, const Affine2& parent, bool isRoot, float alpha, Color tint,
                        UIDrawContext& base) {
    if (!o.activeInHierarchy() || (!isRoot && IsNestedCanvas(o))) {
        return;
    }
    Affine2 m = LocalOf(o, parent, isRoot, *base.canvas,
                        {static_cast<float>(base.renderer->Width()), static_cast<float>(base.renderer->Height())});
    auto* w = o.GetComponent<Widget>();
    if (w != nullptr && w->enabled()) {
        alpha *= mathf::Clamp01(w->alpha);
    }
    UILook look;
    ForEachUIComponent(o, [&look](UIComponent& c) { c.AdjustLook(look); });
    alpha *= look.tint.a;
    tint = {tint.r * look.tint.r, tint.g * look.tint.g, tint.b * look.tint.b, 1.0f};
    if (alpha <= kInvisible) {
        return;
    }
    if (look.scale != 1.0f) {
        m = m * Affine2::Trs({}, 0.0f, {look.scale, look.scale});
    }

    UIDrawContext ctx = base;
    ctx.localToCanvas = m;
    ctx.localToPixels = m_canvasToPixels * m;
    if (ctx.localToPixels.b == 0.0f && ctx.localToPixels.c == 0.0f) {
        // Unturned widgets sit on whole pixels: a logo gliding in a tween moves a pixel at a time,
        // its outline, shadow and children with it, rather than shimmering as each part rounds on
        // its own; and a frame in which nothing crossed a pixel draws what the last one did. The
        // children are placed from the snapped place.
        const float dx = std::round(ctx.localToPixels.tx) - ctx.localToPixels.tx;
        const float dy = std::round(ctx.localToPixels.ty) - ctx.localToPixels.ty;
        ctx.localToPixels.tx += dx;
        ctx.localToPixels.ty += dy;
        if (m_canvasToPixels.a != 0.0f && m_canvasToPixels.d != 0.0f) {
            m.tx += dx / m_canvasToPixels.a;
            m.ty += dy / m_canvasToPixels.d;
            ctx.localToCanvas = m;
        }
    }
    ctx.pixelsPerUnit = shape_paths::LengthScale(ctx.localToPixels);
    ctx.alpha = alpha;
    ctx.tint = tint;
    ctx.widget = (w != nullptr && w->enabled()) ? w : nullptr;

    bool clips = false;
    ForEachUIComponent(o, [&](UIComponent& c) {
        if (m_recording) {
            m_recorded.push_back(Record(c, ctx));
            m_itemIds.push_back(reinterpret_cast<uintptr_t>(&c));
        } else {
            c.Draw(ctx);
        }
        clips = clips || c.ClipsChildren();
    });
    clips = clips && ctx.widget != nullptr;
    if (clips) {
        ctx.PushClip(ToScreenRect(shape_paths::Transformed(ctx.widget->LocalRect(), ctx.localToPixels)));
    }
    // A copy: a draw hook never re-parents, but children lists may grow while we walk.
    std::vector<Transform*> children = o.transform.children();
    for (Transform* child : children) {
        DrawNode(child->gameObject(), m, false, alpha, tint, base);
    }
    if (clips) {
        ctx.PopClip();
    }
}

// --- hit testing ---

UISystem::Hit UISystem::FindHit(Vec2 screen) {
    std::vector<Canvas*> list = canvases();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Canvas* canvas = *it;
        Vec2 p = canvas->ScreenToCanvas(screen);
        Widget* best = nullptr;
        m_hitCanvas = canvas;
        HitNode(canvas->gameObject(), {}, true, 1.0f, nullptr, p, best);
        if (best != nullptr) {
            return {best, canvas};
        }
    }
    return {};
}

void UISystem::HitNode(SceneObject& o, const Affine2& parent, bool isRoot, float alpha, const Bounds* clip,
                       Vec2 p, Widget*& best) {
    if (!o.activeInHierarchy() || (!isRoot && IsNestedCanvas(o))) {
        return;
    }
    Affine2 m = LocalOf(o, parent, isRoot, *m_hitCanvas,
                        {static_cast<float>(Screen::width), static_cast<float>(Screen::height)});
    auto* w = o.GetComponent<Widget>();
    bool hasWidget = w != nullptr && w->enabled();
    if (hasWidget) {
        alpha *= w->alpha;
    }
    if (alpha <= kInvisible) {
        return;
    }
    bool blocks = false;
    bool clips = false;
    ForEachUIComponent(o, [&](UIComponent& c) {
        blocks = blocks || c.BlocksPointer();
        clips = clips || c.ClipsChildren();
    });
    bool insideClip = clip == nullptr || clip->Contains(p);
    if (hasWidget && blocks && w->raycastTarget && insideClip && Widget::Contains(m, w->LocalRect(), p)) {
        best = w; // later in draw order wins: it is drawn on top
    }
    Bounds narrowed;
    const Bounds* childClip = clip;
    if (clips && hasWidget) {
        narrowed = shape_paths::Transformed(w->LocalRect(), m);
        if (clip != nullptr) {
            narrowed.min = {std::max(narrowed.min.x, clip->min.x), std::max(narrowed.min.y, clip->min.y)};
            narrowed.max = {std::min(narrowed.max.x, clip->max.x), std::min(narrowed.max.y, clip->max.y)};
        }
        childClip = &narrowed;
    }
    for (Transform* child : o.transform.children()) {
        HitNode(child->gameObject(), m, false, alpha, childClip, p, best);
    }
}

Widget* UISystem::HitTest(Vec2 screen) {
    return FindHit(screen).widget;
}

bool UISystem::PointerOverUI() {
    return HitTest(Input::mousePosition()) != nullptr;
}

bool UISystem::ConsumedPointer() {
    Route();
    return m_consumed;
}

UIComponent* UISystem::pressHandler() const {
    return m_press.active ? m_press.handler.Get() : nullptr;
}

// --- pointer routing ---

void UISystem::LateFrame() {
    Route();
}

void UISystem::Route() {
    if (m_routedFrame == Time::frameCount) {
        return;
    }
    m_routedFrame = Time::frameCount;
    const bool down = Input::GetMouseButtonDown();
    const bool held = Input::GetMouseButton();
    const bool up = Input::GetMouseButtonUp();
    const Vec2 screen = Input::mousePosition();
    if (!m_press.active) {
        m_consumed = false; // the last press ended in an earlier frame
    }
    if (down) {
        if (m_press.active) {
            EndPress(screen); // a release and a new press in one frame
        }
        BeginPress(screen);
        if (!held) {
            EndPress(screen); // pressed and released within the frame: a tap
        }
        return;
    }
    if (!m_press.active) {
        return;
    }
    if (up) {
        EndPress(screen);
    } else if (held) {
        DragPress(screen);
    } else {
        CancelPress(); // the pointer went away without a release (input was reset)
    }
}

void UISystem::BeginPress(Vec2 screen) {
    m_press = Press{};
    m_press.active = true;
    Hit hit = FindHit(screen);
    m_consumed = hit.widget != nullptr;
    if (hit.widget == nullptr) {
        m_press.active = false;
        return;
    }
    Vec2 p = hit.canvas->ScreenToCanvas(screen);
    m_press.canvas = hit.canvas;
    m_press.start = p;
    m_press.last = p;
    // The nearest control up the tree that wants the press, then a scroll view above it.
    const Transform* stop = &hit.canvas->transform();
    for (const Transform* t = &hit.widget->transform(); t != nullptr; t = t->parent()) {
        UIComponent* taker = nullptr;
        ForEachUIComponent(t->gameObject(), [&](UIComponent& c) {
            if (c.isActiveAndEnabled() && (!m_press.handler ? c.AcceptsPointer() : c.TakesChildDrags()) &&
                taker == nullptr) {
                taker = &c;
            }
        });
        if (taker != nullptr) {
            if (!m_press.handler) {
                m_press.handler = taker;
                if (taker->TakesChildDrags() || taker->KeepsDrag()) {
                    break;
                }
            } else {
                m_press.dragParent = taker;
                break;
            }
        }
        if (t == stop) {
            break;
        }
    }
    if (UIComponent* h = m_press.handler.Get()) {
        h->OnPointerDown({p, p, {}, Inside(*h, p)});
    }
}

void UISystem::DragPress(Vec2 screen) {
    Canvas* canvas = m_press.canvas.Get();
    UIComponent* h = m_press.handler.Get();
    if (canvas == nullptr || h == nullptr || !h->isActiveAndEnabled()) {
        if (h != nullptr) {
            h->OnPointerCancel();
        }
        m_press.handler.Reset();
        return; // the press stays the UI's until it ends
    }
    Vec2 p = canvas->ScreenToCanvas(screen);
    UIComponent* parent = m_press.dragParent.Get();
    if (parent != nullptr && parent->isActiveAndEnabled() &&
        (p - m_press.start).LengthSquared() > kDragThreshold * kDragThreshold) {
        // The press moved far enough to be a scroll: the control lets go, the scroll view takes it.
        h->OnPointerCancel();
        m_press.handler = parent;
        m_press.dragParent.Reset();
        parent->OnPointerDown({m_press.start, m_press.start, {}, Inside(*parent, m_press.start)});
        h = parent;
        m_press.last = m_press.start;
    }
    h->OnPointerDrag({p, m_press.start, p - m_press.last, Inside(*h, p)});
    m_press.last = p;
}

void UISystem::EndPress(Vec2 screen) {
    Press press = m_press;
    m_press = Press{};
    Canvas* canvas = press.canvas.Get();
    UIComponent* h = press.handler.Get();
    if (canvas == nullptr || h == nullptr) {
        return;
    }
    if (!h->isActiveAndEnabled()) {
        h->OnPointerCancel();
        return;
    }
    Vec2 p = canvas->ScreenToCanvas(screen);
    h->OnPointerUp({p, press.start, p - press.last, Inside(*h, p)});
}

void UISystem::CancelPress() {
    if (UIComponent* h = m_press.handler.Get()) {
        h->OnPointerCancel();
    }
    m_press = Press{};
}

} // namespace kast
