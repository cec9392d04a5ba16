// The camera, particle and projectile templates, the screen fader, the heart bar and the credit
// links.
#include "content/PrefabBuilders.h"

#include <algorithm>

#include "combat/Health.h"
#include "combat/Projectile.h"
#include "content/PrefabParts.h"
#include "level/CollisionLayers.h"
#include "platform/Overlay.h"
#include "platform/Rigidbody.h"
#include "presentation/CreditLink.h"
#include "presentation/Particle.h"
#include "presentation/PixelCameraController.h"
#include "presentation/ScreenFader.h"
#include "presentation/UIHealthBar.h"

namespace ledge::content {

namespace {

// The game view the renderer draws (src/render's kViewWidth x kViewHeight), centred on the camera.
constexpr float kViewWidth = 320.0f;
constexpr float kViewHeight = 180.0f;

// Follow bounds that keep the view inside the map: from half a view in from each edge (the middle
// of the map on an axis where the map is smaller than the view).
void boundToWorld(PixelCameraController& cam, Vec2 world) {
    auto axis = [](float length, float view, std::int32_t& lo, std::int32_t& hi) {
        if (length <= view) {
            lo = hi = static_cast<std::int32_t>(length * 0.5f);
        } else {
            lo = static_cast<std::int32_t>(view * 0.5f);
            hi = static_cast<std::int32_t>(length - view * 0.5f);
        }
    };
    cam.m_EnableBounds = true;
    axis(world.x, kViewWidth, cam.m_MinX, cam.m_MaxX);
    axis(world.y, kViewHeight, cam.m_MinY, cam.m_MaxY);
}

} // namespace

Built buildCamera(PrefabContext& ctx, const Placement& at) {
    GameObject& o = rootObject(ctx, at, "Camera", at.center, ledge::Layer::Default);
    PixelCameraController& cam = o.addComponent<PixelCameraController>();
    boundToWorld(cam, ctx.worldSize());
    // Start inside the bounds: the follow step clamps only once the target moves, so a view that
    // started outside would show past the map's edge in the first frames.
    const Vec3 start = o.position();
    o.setPosition(Vec2{std::clamp(start.x, static_cast<float>(cam.m_MinX), static_cast<float>(cam.m_MaxX)),
                       std::clamp(start.y, static_cast<float>(cam.m_MinY), static_cast<float>(cam.m_MaxY))});
    Built b{&o, {}};
    expose(b, cam);
    exposeObject(b);
    return b;
}

Built buildParticle(PrefabContext& ctx, const Placement& at) {
    const Vec2 size = at.sizeOr({2.0f, 2.0f});
    GameObject& o = rootObject(ctx, at, "Particle", at.boxCenter(size), ledge::Layer::Trigger);
    o.isTemplate = true;
    SpriteRenderer& sprite = addSprite(o, "dust", size);
    Animator& animator = o.addComponent<Animator>();
    animator.clips = ctx.animations("dust");
    animator.defaultState = "Puff";
    Particle& particle = o.addComponent<Particle>();
    particle.spriteRenderer = &sprite;
    Built b{&o, {}};
    expose(b, particle);
    expose(b, sprite);
    exposeObject(b);
    return b;
}

Built buildProjectile(PrefabContext& ctx, const Placement& at) {
    const Vec2 size = at.sizeOr({8.0f, 2.0f});
    GameObject& o = rootObject(ctx, at, "Projectile", at.boxCenter(size), ledge::Layer::Trigger);
    o.isTemplate = true;
    addBox(o, size, true);
    o.addComponent<Rigidbody>();
    Projectile& shot = o.addComponent<Projectile>();
    SpriteRenderer& sprite = addSprite(o, "arrow", size);
    Built b{&o, {}};
    expose(b, shot);
    expose(b, sprite);
    exposeBox(b, *o.getComponent<BoxCollider>());
    exposeObject(b);
    return b;
}

Built buildScreenFader(PrefabContext& ctx, const Placement& at) {
    GameObject& o = rootObject(ctx, at, "ScreenFader", at.center, ledge::Layer::Default);
    OverlayImage& image = o.addComponent<OverlayImage>();
    image.fullScreen = true;
    image.color = {0.0f, 0.0f, 0.0f, 0.0f};
    ScreenFader& fader = o.addComponent<ScreenFader>();
    fader.FadeImage = &image;
    Built b{&o, {}};
    expose(b, fader);
    exposeObject(b);
    return b;
}

Built buildHealthBar(PrefabContext& ctx, const Placement& at) {
    GameObject& o = rootObject(ctx, at, "UIHealthBar", at.center, ledge::Layer::Default);
    o.addComponent<OverlayGroup>();
    UIHealthBar& bar = o.addComponent<UIHealthBar>();
    Built b{&o, {}};
    expose(b, bar);
    exposeObject(b);
    return b;
}

void finishHealthBar(PrefabContext& ctx, const Placement&, Built& b) {
    // One heart per hit point of the player, full at the start.
    UIHealthBar* bar = b.root->getComponent<UIHealthBar>();
    if (!bar || !bar->hearts.empty()) return;
    int slots = 3;
    if (GameObject* player = ctx.player())
        if (const Health* h = player->getComponent<Health>()) slots = std::clamp(h->maxHealth, 0, 32);
    for (int i = 0; i < slots; ++i) {
        GameObject& heart = ctx.scene().createObject("Heart" + std::to_string(i + 1), b.root);
        OverlayImage& image = heart.addComponent<OverlayImage>();
        image.picture = bar->redHeart;
        image.x = 4.0f + 10.0f * static_cast<float>(i);
        image.y = 4.0f;
        image.width = 8.0f;
        image.height = 8.0f;
        bar->hearts.emplace_back(&image);
    }
}

Built buildCreditTovarel(PrefabContext& ctx, const Placement& at) {
    GameObject& o = rootObject(ctx, at, "OpenURLTovarel", at.center, ledge::Layer::Default);
    Built b{&o, {}};
    expose(b, o.addComponent<CreditLink>());
    exposeObject(b);
    return b;
}

Built buildCreditPallomir(PrefabContext& ctx, const Placement& at) {
    GameObject& o = rootObject(ctx, at, "OpenURLPallomir", at.center, ledge::Layer::Default);
    Built b{&o, {}};
    expose(b, o.addComponent<CreditLink>());
    exposeObject(b);
    return b;
}

} // namespace ledge::content
