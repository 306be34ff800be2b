/*
 * Plays and draws the three kinds of cutscene element: a single sprite, a bone-animated biped and
 * a character made of layers or a biped. SetAnimation chooses what to show, Tick advances it and
 * publishes animationValue_ for waits on its end, and Render draws it at the element's position
 * less the view offset, times the scale. When an animation runs out, Tick calls OnAnimationEnd,
 * where a character picks what follows. Talking changes the choice of animation and also drives
 * mouth frames from the voice-over level. Character data is shared and only read; frames, flags
 * and lip-sync controllers belong to the element.
 */
#include "cutscene/cutscene_element.h"

#include <algorithm>
#include <cctype>

#include "app/game_application.h"
#include "audio/audio_manager.h"
#include "core/random.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "graphics/debug_draw.h"
#include "scene/bones/biped_animation_set.h"
#include "ui/sprite_set.h"

namespace cutscene {

namespace {

// Elements made earlier draw first.
float NextSortValue()
{
    static float counter = 0.0f;
    const float value = counter;
    counter += 1.0f;
    return value;
}

// The voice-over's level for the mouths; -1 without an audio manager.
float VoiceLevel()
{
    return audio::AudioManager::Exists() ? audio::AudioManager::GetInstance().GetVOLevel() : -1.0f;
}

// The mouth frame for this tick: the controller's while talking, else closed.
int32_t LipSyncFrame(audio::LipSync& lipSync, bool talking, float dt, int32_t frames)
{
    int32_t frame = 0;
    if (talking) {
        // A negative result from the controller counts as the closed mouth, frame 0.
        frame = std::max(0, lipSync.Update(dt, VoiceLevel()));
    } else {
        // Restarted on each silent tick, so the next speech does not resume in the middle of the
        // last one.
        lipSync.Restart();
    }
    // With 4 frames the result stays within 0 to 3. With 0 frames it is -1, which equals the reset
    // value of lipSyncFrame_, so CutsceneBiped::Tick sees no change and leaves the bone's sprite
    // alone.
    return std::min(frame, frames - 1);
}

bool CheatsEnabled()
{
    GameApp* game = GameApp::GetInstance();
    return game && game->AreCheatsEnabled();
}

} // namespace

// ---- CutsceneElement -------------------------------------------------------------------------

CutsceneElement::CutsceneElement(Cutscene* cutscene) : cutscene_(cutscene), sort_(NextSortValue()) {}

CutsceneElement::~CutsceneElement() = default;

num::ColorARGB CutsceneElement::AlphaColour() const
{
    // White leaves the picture's own colours as they are, so only the opacity varies; an alpha_ of
    // 1.5 draws as 1.
    return num::MakeColorARGB(1.0f, 1.0f, 1.0f, std::clamp(alpha_, 0.0f, 1.0f));
}

// ---- CutsceneDecal ---------------------------------------------------------------------------

CutsceneDecal::CutsceneDecal(Cutscene* cutscene) : CutsceneElement(cutscene) {}
CutsceneDecal::~CutsceneDecal() = default;

void CutsceneDecal::SetAnimation(const std::string& name)
{
    if (!name.empty() && !vfs::IsDataRelative(name)) {
        // A refused path empties the sprite, so the previous picture does not stay on screen under
        // the new name.
        sprite_.Setup("");
        return;
    }
    sprite_.Setup(name, {0.0f, 0.0f}, {1.0f, 1.0f});
}

void CutsceneDecal::Tick(float dt)
{
    // Load also advances the sprite by the time given, and false is taken as the end of its
    // animation.
    if (!sprite_.Load(dt * speed_)) OnAnimationEnd();
    animationValue_ = sprite_.GetFrame();
    // A wait for the end of a decal ends on its last frame.
    const ui::SpriteInstance* instance = sprite_.GetInstance();
    animationLength_ = instance ? std::max(instance->frameCount, 1) : 1;
}

void CutsceneDecal::Render(const math::Vec2& offset, float scale)
{
    if (!sprite_.HasImage()) return;
    math::Vec2 size{0.0f, 0.0f};
    sprite_.GetSize(size, 1.0f);
    // Kept before scaling, so size_ does not depend on the zoom of the view.
    size_ = size;
    sprite_.size = size * (scale * scale_);
    // The offset is in the same units as the position and is taken off before scaling: position
    // 0.5, offset 0.1 and scale 2 give 0.8.
    sprite_.position = (position_ - offset) * scale;
    sprite_.colour = AlphaColour();
    sprite_.Render();
}

void CutsceneDecal::ReloadImages() { sprite_.ReloadImage(); }

// ---- CutsceneBiped ---------------------------------------------------------------------------

CutsceneBiped::CutsceneBiped(Cutscene* cutscene) : CutsceneElement(cutscene) {}
CutsceneBiped::~CutsceneBiped() = default;

// Looks up which variants exist, then plays the plain animation from its start. With "guard" and
// "guard_idle" present, Init plays "guard", and a later SetAnimation("guard") while silent plays
// "guard_idle", because restart_ is off again by then.
void CutsceneBiped::Init(const std::string& name)
{
    bones::BipedAnimationSet& set = bones::BipedAnimationSet::Instance();
    hasPlain_ = set.Find(name) != nullptr;
    hasIdle_ = set.Find(name + "_idle") != nullptr;
    hasTalk_ = set.Find(name + "_talk") != nullptr;
    restart_ = true;
    SetAnimation(name);
    restart_ = false;
}

void CutsceneBiped::SetAnimation(const std::string& name)
{
    // Drops a call that arrives while Play is still running, so one change cannot start another
    // inside itself.
    if (nested_) return;
    nested_ = true;
    // The name without a suffix is kept, so SetTalking can ask for it again and Play can use it to
    // find the mouth bone.
    requestedName_ = name;
    if (restart_ && hasPlain_) {
        Play(name);
    } else if (talking_ && hasTalk_) {
        Play(name + "_talk");
    } else if (!talking_ && hasIdle_) {
        Play(name + "_idle");
    } else {
        Play(name);
    }
    nested_ = false;
}

void CutsceneBiped::Play(const std::string& name)
{
    // Without restart_ the time is not reset here and the bone sprites are not loaded again.
    instance_.SetAnimation(name, restart_);
    if (restart_) {
        instance_.ResetTime();
        instance_.LoadBoneSprites();
    }
    animationLength_ = instance_.GetFrameCount();
    // No real frame is -1, so the next tick with a usable mouth sets its sprite even if that is
    // frame 0.
    lipSyncFrame_ = -1;
    lipSyncFrames_ = 0;
    lipSyncBone_ = instance_.FindBone(name + "_lipsync");
    // A variant can share the mouth of the plain animation: for "guard_talk" the bone
    // "guard_talk_lipsync" is tried first, then "guard_lipsync".
    if (!lipSyncBone_ && !num::EqualsNoCase(name, requestedName_)) lipSyncBone_ = instance_.FindBone(requestedName_ + "_lipsync");
    if (!lipSyncBone_) return;

    if (!lipSync_) lipSync_ = std::make_unique<audio::LipSync>();
    lipSyncPrefix_ = lipSyncBone_->bone ? lipSyncBone_->bone->defaultImage : lipSyncBone_->sprite.name;
    // The last character of the image name gives the number of mouth frames. "mouth4" means 4
    // frames and leaves the prefix "mouth", so Tick shows "mouth0" to "mouth3". One digit allows 9
    // at most, and a name that does not end in a digit gives 0.
    if (lipSyncPrefix_.size() > 1) {
        const char last = lipSyncPrefix_.back();
        lipSyncFrames_ = std::isdigit(static_cast<unsigned char>(last)) ? last - '0' : 0;
    }
    if (lipSyncFrames_ > 1) {
        lipSyncPrefix_.pop_back();
        if (!lipSync_->SetCurve(lipSyncFrames_, nullptr)) lipSync_.reset();
    }
    // Reached without a controller when its curve could not be set. The bone is dropped too, so
    // Tick leaves the mouth alone and SetTalking no longer counts on one.
    if (!lipSync_) {
        lipSyncBone_ = nullptr;
        lipSyncFrames_ = 0;
    }
}

void CutsceneBiped::Tick(float dt)
{
    const int32_t frames = instance_.GetFrameCount();
    auto currentFrame = [&] {
        // An animation that is not loaded may have no frames; the test avoids a modulo by zero.
        return frames > 0 ? static_cast<int32_t>(instance_.time) % frames : 0;
    };
    const int32_t before = currentFrame();
    instance_.Update(dt * speed_);
    const int32_t now = currentFrame();
    // The time runs on and the frame is its remainder, so a drop means a wrap: with 10 frames,
    // going from 9.6 to 10.2 changes the frame from 9 to 0.
    if (now < before) OnAnimationEnd();
    animationValue_ = now;

    if (!lipSyncBone_ || !lipSync_) return;
    const int32_t frame = LipSyncFrame(*lipSync_, talking_, dt, lipSyncFrames_);
    // The sprite is replaced only when the mouth changes, not on each tick.
    if (frame == lipSyncFrame_) return;
    lipSyncFrame_ = frame;
    lipSyncBone_->AddSprite(lipSyncPrefix_ + std::to_string(frame), false);
}

void CutsceneBiped::Render(const math::Vec2& offset, float scale)
{
    instance_.position = (position_ - offset) * scale;
    instance_.SetFlipped(flip_);
    instance_.scale = scale * scale_;
    instance_.colour = AlphaColour();
    // The offset is already part of the instance's position, so none is passed here.
    instance_.Render({0.0f, 0.0f});
}

bool CutsceneBiped::ContainsPoint(const math::Vec2& point)
{
    instance_.SetAlphaMasks(true, false);
    return instance_.PickBone(point, 0.0f) != nullptr;
}

void CutsceneBiped::SetTalking(bool on)
{
    // With neither a talk animation nor a mouth there is nothing of its own to switch, so the base
    // class handles the state.
    if (!hasTalk_ && !lipSync_) {
        SetTalkState(on);
        return;
    }
    if (on == talking_) return;
    talking_ = on;
    // talking_ must be set first, because SetAnimation reads it to choose the "_talk" variant.
    // Switching off changes only the flag here; the next SetAnimation picks the idle variant if
    // there is one.
    if (talking_ && hasTalk_) SetAnimation(requestedName_);
}

void CutsceneBiped::SetPartVisible(const std::string& part, bool visible)
{
    if (auto* bone = instance_.FindBone(part)) bone->visible = visible;
}

bool CutsceneBiped::IsPartVisible(const std::string& part)
{
    const auto* bone = instance_.FindBone(part);
    return bone && bone->visible;
}

bool CutsceneBiped::HitTestPart(const math::Vec2& point, std::string& part)
{
    const auto* bone = instance_.PickBone(point, 0.0f);
    if (!bone) return false;
    // An empty part accepts a hit on any bone. The string is only compared, not filled in as
    // CutsceneCharacter::HitTestPart does.
    return part.empty() || num::EqualsNoCase(bone->name, part);
}

void CutsceneBiped::ReloadImages() { instance_.LoadBoneSprites(); }

// ---- CutsceneCharacter -----------------------------------------------------------------------

CutsceneCharacter::CutsceneCharacter(Cutscene* cutscene) : CutsceneElement(cutscene) {}
CutsceneCharacter::~CutsceneCharacter() = default;

// Returns the element to a blank state for another character. current_ and the keys of states_
// point into the old character's data, and layers_ points into states_, so all three are emptied.
// An unknown name leaves data_ null, and Tick, Render and SetAnimation then do nothing.
void CutsceneCharacter::Init(const std::string& name)
{
    biped_.reset();
    current_ = nullptr;
    layers_.clear();
    states_.clear();
    hasLipSyncLayer_ = false;
    data_ = CutsceneCharacterData::Instance().Find(name);
    // A wait for the end of a character's animation ends when its value drops to 0.
    animationLength_ = 1;
    if (data_ && data_->biped) biped_ = std::make_unique<bones::BipedInstance>();
}

void CutsceneCharacter::ShowFrame(LayerState& state, int32_t frame)
{
    const auto& frames = state.layer->frames;
    // Also covers a layer without frames, for which even index 0 is out of range.
    if (frame < 0 || static_cast<size_t>(frame) >= frames.size()) return;
    const std::string& anim = frames[static_cast<size_t>(frame)].anim;
    if (!anim.empty() && !vfs::IsDataRelative(anim)) {
        state.sprite.Setup("");
        return;
    }
    state.sprite.Setup(anim, {0.0f, 0.0f}, {1.0f, 1.0f});
}

void CutsceneCharacter::SetAnimation(const std::string& name)
{
    if (!data_) return;
    CharAnim* animation = data_->FindAnimation(name);
    // An unknown name, such as the "none" that PickAnimation returns for an empty set, leaves the
    // current animation playing.
    if (!animation) return;
    current_ = animation;
    hasLipSyncLayer_ = false;
    if (biped_ && !animation->bipedAnims.empty()) {
        biped_->Clear();
        const size_t pick = static_cast<size_t>(num::Rand15()) % animation->bipedAnims.size();
        biped_->SetAnimation(animation->bipedAnims[pick], false);
        biped_->LoadBoneSprites();
        // Past its last frame the animation holds it.
        biped_->loop = false;
        return;
    }
    // Only the list of active layers is emptied. states_ keeps what was made for each layer, so a
    // part hidden through SetPartVisible is still hidden when its animation plays again.
    layers_.clear();
    for (const auto& layer : animation->layers) {
        std::unique_ptr<LayerState>& slot = states_[layer.get()];
        if (!slot) {
            slot = std::make_unique<LayerState>();
            slot->layer = layer.get();
            if (layer->lipSyncFrames >= 2) {
                slot->lipSync = std::make_unique<audio::LipSync>();
                // If the curve is refused, the layer plays its frames by time like any other.
                if (!slot->lipSync->SetCurve(layer->lipSyncFrames, nullptr)) slot->lipSync.reset();
            }
        }
        LayerState& state = *slot;
        state.frame = 0;
        // A reused state may still be marked done from its last run, which would end the animation
        // too early.
        state.done = false;
        // The next tick shows the mouth the voice asks for.
        state.lipSyncFrame = -1;
        if (state.lipSync) hasLipSyncLayer_ = true;
        ShowFrame(state, 0);
        layers_.push_back(&state);
    }
}

void CutsceneCharacter::Tick(float dt)
{
    if (!data_) return;
    if (current_ && biped_) {
        biped_->Update(dt);
        if (biped_->cycles > 0) {
            // Stays 0 until the next tick even if OnAnimationEnd starts another animation, so a
            // wait that looks in between still sees the end.
            animationValue_ = 0;
            OnAnimationEnd();
        } else {
            animationValue_ = 1;
        }
    } else if (current_) {
        // The extent is the furthest right and bottom edge of the layers: one 0.2 wide at offset
        // 0.1 and one 0.25 wide at offset 0 give 0.3.
        size_ = {0.0f, 0.0f};
        size_t done = 0;
        for (auto& state : layers_) {
            const CharAnimLayer& layer = *state->layer;
            math::Vec2 extent{0.0f, 0.0f};
            state->sprite.GetSize(extent, 1.0f);
            size_.x = std::max(size_.x, extent.x + layer.offset.x);
            size_.y = std::max(size_.y, extent.y + layer.offset.y);
            if (state->lipSync) {
                const int32_t frame = LipSyncFrame(*state->lipSync, talking_, dt, layer.lipSyncFrames);
                if (frame != state->lipSyncFrame) {
                    state->lipSyncFrame = frame;
                    state->frame = frame;
                    ShowFrame(*state, frame);
                }
            }
            if (!state->sprite.Load(dt * speed_)) {
                // The voice picks the frames of a mouth layer, so the end of its sprite only marks
                // it done and does not move it on.
                if (state->lipSync) {
                    state->done = true;
                } else {
                    ++state->frame;
                    // With 3 frames, the end of frame 2 brings the index to 3, which becomes 0
                    // when the layer wraps and 2 when it holds. done stays set from then on, so a
                    // short layer can loop while a longer one finishes.
                    if (state->frame >= layer.frameCount) {
                        state->done = true;
                        state->frame = layer.wrap ? 0 : std::max(layer.frameCount - 1, 0);
                    }
                    ShowFrame(*state, state->frame);
                }
            }
            if (state->done) ++done;
        }
        // An animation without layers satisfies this at once, as 0 equals 0. OnAnimationEnd may
        // refill layers_, so it is called only after the loop over them.
        if (done == layers_.size()) {
            animationValue_ = 0;
            OnAnimationEnd();
        } else {
            animationValue_ = 1;
        }
    }
    // Runs after the end handling, so a character left without an animation goes idle in the same
    // tick.
    if (!current_ && data_->HasAnimSet("Idle")) SetAnimation(data_->PickAnimation("Idle"));
}

void CutsceneCharacter::OnAnimationEnd()
{
    // Taken before the listeners run, since one of them may change current_; what follows depends
    // on the animation that ended.
    CharAnim* ended = current_;
    animationEnded.Fire(ended);
    if (!ended || !data_) return;
    // While talking, a chained animation comes first, then a random one from "Talk", and without
    // that set the same one again.
    if (talking_) {
        if (ended->nextAnim.empty()) SetAnimation(HasTalk() ? data_->PickAnimation("Talk") : ended->name);
        else SetAnimation(ended->nextAnim);
        return;
    }
    if (talkState_) {
        SetAnimation(ended->name);
    } else if (!ended->nextAnim.empty()) {
        SetAnimation(ended->nextAnim);
    } else {
        // Nothing follows, so Tick finds no current animation and picks from "Idle".
        current_ = nullptr;
        layers_.clear();
    }
}

void CutsceneCharacter::OnClick()
{
    clicked.Fire(current_);
    // current_ is read again after the listeners, so an animation one of them started decides the
    // click animation.
    if (current_ && !current_->onClickAnim.empty()) SetAnimation(current_->onClickAnim);
}

bool CutsceneCharacter::HasTalk() { return data_ && data_->HasAnimSet("Talk"); }

void CutsceneCharacter::SetTalking(bool on)
{
    if (!data_) return;
    if (HasTalk()) {
        // Acts only on a change, so repeated calls with the same value do not restart the
        // animation.
        if (on && !talking_) SetAnimation(data_->PickAnimation("Talk"));
        else if (!on && talking_) SetAnimation(data_->PickAnimation("Idle"));
        talking_ = on;
        return;
    }
    // Without a "Talk" set, a mouth layer needs only the flag, which Tick reads. This depends on
    // the current animation, as SetAnimation recomputes hasLipSyncLayer_.
    if (!hasLipSyncLayer_) SetTalkState(on);
    else talking_ = on;
}

void CutsceneCharacter::Render(const math::Vec2& offset, float scale)
{
    if (!data_ || !current_) return;
    if (biped_) {
        biped_->SetFlipped(flip_);
        biped_->position = (position_ + current_->basePos - offset) * scale;
        biped_->scale = scale;
        biped_->colour = AlphaColour();
        biped_->Render({0.0f, 0.0f});
        math::Vec2 low;
        math::Vec2 high;
        biped_->GetBounds(low, high);
        size_ = high - low;
        return;
    }
    size_ = {0.0f, 0.0f};
    for (auto& state : layers_) {
        if (!state->visible || !state->sprite.HasImage()) continue;
        ui::UISprite& sprite = state->sprite;
        const math::Vec2& layerOffset = state->layer->offset;
        // Measured the right way round; mirrored below.
        if (sprite.uv1.x > sprite.uv2.x) std::swap(sprite.uv1.x, sprite.uv2.x);
        math::Vec2 drawn{0.0f, 0.0f};
        sprite.GetSize(drawn, 1.0f);
        drawn = drawn * (scale * scale_);
        sprite.size = drawn;
        sprite.colour = AlphaColour();
        sprite.position = (position_ + data_->position + layerOffset - offset) * scale;
        size_.x = std::max(size_.x, drawn.x + layerOffset.x);
        size_.y = std::max(size_.y, drawn.y + layerOffset.y);
        // Mirrors the layer inside the character's box. At scale 1 with no view offset, a lone
        // layer 0.4 wide at offset 0.1 on a character at 0.3 moves from 0.4 to 0.3: the gap on its
        // left is now on its right.
        if (flip_) {
            std::swap(sprite.uv1.x, sprite.uv2.x);
            sprite.position.x =
                scale * (data_->position.x + position_.x + size_.x - (drawn.x + layerOffset.x + offset.x));
        }
        sprite.Render();
    }
}

bool CutsceneCharacter::LayerContains(const LayerState& state, const math::Vec2& point, bool mirrored)
{
    const ui::UISprite& sprite = state.sprite;
    if (!sprite.HitTest(point, false)) return false;
    math::Vec2 probe = point;
    // The picture is drawn mirrored inside its rectangle: the mask is read the same way.
    if (mirrored) probe.x = sprite.position.x + sprite.size.x - (point.x - sprite.position.x);
    return sprite.HitTestMask(probe, false, 0.0f);
}

bool CutsceneCharacter::ContainsPoint(const math::Vec2& point)
{
    if (biped_) return biped_->PickBone(point, 0.0f) != nullptr;
    for (auto& state : layers_) {
        ui::UISprite& sprite = state->sprite;
        if (!sprite.HasImage() || !sprite.HitTest(point, false)) continue;
        // Built on the first hit inside the rectangle, so layers that are never pointed at need no
        // mask.
        if (!sprite.GetHitMask()) sprite.BuildHitMask();
        if (!LayerContains(*state, point, flip_)) continue;
        if (CheatsEnabled()) {
            dd::Manager::GetInstance().AddBox2D(sprite.position, sprite.position + sprite.size, 0xFFFF0000u);
        }
        return true;
    }
    return false;
}

CutsceneCharacter::LayerState* CutsceneCharacter::FindLayer(const std::string& part) const
{
    // Layers without an ElementID have an empty id, so an empty part would otherwise match the
    // first of them.
    if (part.empty()) return nullptr;
    for (const auto& state : layers_) {
        if (num::EqualsNoCase(state->layer->elementId, part)) return state;
    }
    return nullptr;
}

// An empty part asks which named layer lies under the point and receives its id; a filled one
// limits the test to layers of that name. Only the rectangle counts here, not the mask that
// ContainsPoint reads.
bool CutsceneCharacter::HitTestPart(const math::Vec2& point, std::string& part)
{
    for (auto& state : layers_) {
        const std::string& id = state->layer->elementId;
        if (id.empty() || !state->sprite.HasImage()) continue;
        if (!part.empty() && !num::EqualsNoCase(part, id)) continue;
        if (!state->sprite.HitTest(point, false)) continue;
        part = id;
        return true;
    }
    return false;
}

void CutsceneCharacter::SetPartVisible(const std::string& part, bool visible)
{
    if (LayerState* state = FindLayer(part)) state->visible = visible;
}

bool CutsceneCharacter::IsPartVisible(const std::string& part)
{
    const LayerState* state = FindLayer(part);
    return state && state->visible;
}

void CutsceneCharacter::ReloadImages()
{
    if (biped_) biped_->LoadTextures();
    for (auto& state : layers_) state->sprite.ReloadImage();
}

} // namespace cutscene
