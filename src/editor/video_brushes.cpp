/*
 * Tools that edit one object of the video cutscene at a time: a type picked from a list creates an
 * object, keys and pointer change it and set its keys, a picked name copies another object's keys,
 * and the colour picker tints it. A brush does not open its successor itself. It names the next
 * kind and the object with VideoEditor::SetPending and then calls SetDone(true), and
 * VideoEditor::OnBrushDone builds the brush asked for. The target is a plain pointer that the
 * brushes share with the video, so a brush has to go before its object does. The helpers at the
 * top supply the name lists for the pickers and for the default images.
 */
#include "editor/video_brushes.h"
#include "editor/editor_keys.h"

#include <algorithm>
#include <cstdio>

#include "core/string_utils.h"
#include "core/timer.h"
#include "core/vfs.h"
#include "cutscene/vid_keyframe_sequence.h"
#include "cutscene/video.h"
#include "cutscene/video_vis.h"
#include "cutscene/vidobj_base.h"
#include "editor/editor_main.h"
#include "editor/file_dialogs.h"
#include "editor/ui_selection.h"
#include "editor/video_editor.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "scene/bones/biped_animation_set.h"
#include "scene/bones/vanim_cache.h"
#include "ui/sprite_set.h"
#include "ui/ui_manager.h"

namespace cutscene {

namespace {

const char* const kKeyframeHelp =
    "Setup Keyframe\nUP/DOWN: Rotate object\nI : Assign a sprite/animation/particle set\nC: Assign a color\n"
    "F: Create a keyframe\nA: Toggle additive on/off\nM: Toggle masking on/off \nL: Toggle Spline-following on/off \n"
    "Q: Load Sound FX from file\nT: Clone a timeline (hold shift to avoid cloning object position)\n"
    "hold SHIFT for resize\nhold CTRL to position (+A to move all nodes)\n";
const char* const kNoObjectHelp = "Select an Object using the LMB. Note that bipeds can't be rotated.\n";

// Gives an empty string for a missing object or visual, so callers can compare the result without
// testing for null first.
std::string VisualType(const VidObjBase* object)
{
    if (object == nullptr || object->GetVisual() == nullptr) return std::string();
    return object->GetVisual()->GetType().GetName();
}

// Data names of the files of a folder with an extension, packed ones first, each once.
std::vector<std::string> ListDataFiles(const std::string& folder, const std::string& extension)
{
    std::vector<std::string> found;
    vfs::VFS::GetInstance().FindFiles(found, folder, extension, true);
    std::vector<std::string> names;
    for (const std::string& name : found) {
        // The linear search keeps the order in which the files were found, which matters because
        // FirstOf takes the front entry as the default image.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

std::vector<std::string> StreamFiles()
{
    // The oga names come first, so FirstOf yields an ogv name only when the folder has no oga
    // file.
    std::vector<std::string> names = ListDataFiles("video", "oga");
    for (const std::string& name : ListDataFiles("video", "ogv")) names.push_back(name);
    return names;
}

// Sorted, so that "the first" is the same on every machine: the sets keep no order.
std::vector<std::string> BipedNames()
{
    std::vector<std::string> names;
    for (const auto& entry : bones::BipedAnimationSet::Instance()) {
        if (entry.second != nullptr) names.push_back(entry.second->name);
    }
    // Comparing lower-case copies puts "alpha" before "Zed"; a plain byte comparison would do the
    // reverse, since capitals have the smaller codes.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return num::ToLowerCopy(a) < num::ToLowerCopy(b); });
    return names;
}

std::vector<std::string> VAnimNames()
{
    std::vector<std::string> names;
    bones::VAnimCache::Instance().GetNames(names);
    return names;
}

// The first by name, for the reason above; one without a picture would show nothing.
std::string FirstSpriteWithImage()
{
    // One pass that keeps the smallest name seen so far, ignoring case. The result stays empty
    // when no sprite has an image file.
    std::string first;
    for (const auto& entry : ui::SpriteSet::Instance()) {
        const ui::SpriteInstance* sprite = entry.second;
        if (sprite == nullptr || sprite->imageFile[0] == '\0') continue;
        const std::string name = sprite->name;
        if (first.empty() || num::ToLowerCopy(name) < num::ToLowerCopy(first)) first = name;
    }
    return first;
}

std::string FirstOf(const std::vector<std::string>& names)
{
    // An empty string stands for "nothing found"; DefaultImage passes it on and OnPicked then sets
    // no image.
    return names.empty() ? std::string() : names.front();
}

// One remembered name for each kind of image. An empty field means that no name has been found
// yet, so DefaultImage searches again at the next request.
struct DefaultImages {
    std::string sprite;
    std::string biped;
    std::string p2d;
    std::string vanim;
    std::string ogv;
    std::string softbody;
};

DefaultImages& GetDefaults()
{
    // Built at the first call and shared by all create brushes, so a name found by one is reused
    // by the next.
    static DefaultImages defaults;
    return defaults;
}

// The last folder name, "/" and the file name of a path.
std::string LastFolderAndFile(const std::string& path)
{
    // Turning backslashes into slashes first lets one search handle both styles:
    // "D:\game\sounds\door.ogg" becomes "sounds/door.ogg". A path with fewer than two slashes
    // comes back whole.
    std::string clean = path;
    std::replace(clean.begin(), clean.end(), '\\', '/');
    const size_t slash = clean.rfind('/');
    if (slash == std::string::npos) return clean;
    // With the only slash at position 0, slash - 1 would wrap around to the largest size_t and the
    // search would cover the whole string, so this case is answered without searching.
    const size_t before = slash == 0 ? std::string::npos : clean.rfind('/', slash - 1);
    return before == std::string::npos ? clean : clean.substr(before + 1);
}

} // namespace

// ---- VidObjectBrush ------------------------------------------------------------------------

VidObjectBrush::VidObjectBrush(VideoEditor* editor, VidObjBase* target)
    : EditorBrush(editor), editor_(editor), target_(target)
{
}

Video* VidObjectBrush::GetVideo() const
{
    // Null without an editor as well as without a video, so callers need a single test.
    return editor_ != nullptr ? editor_->GetVideo() : nullptr;
}

void VidObjectBrush::RefreshReadout() const
{
    if (editor_ != nullptr) editor_->RefreshReadout();
}

void VidObjectBrush::ShowTarget()
{
    if (target_ == nullptr) return;
    Video* video = GetVideo();
    // The video's own offset and scale are used, not those passed to a brush's Render, so that the
    // target lines up with the picture the video draws.
    if (video != nullptr) {
        target_->Render(video->GetRenderOffset(), video->GetRenderScale());
        video->SetCurrentObject(target_);
    }
}

// ---- VidCreateObjectBrush ------------------------------------------------------------------

VidCreateObjectBrush::VidCreateObjectBrush(VideoEditor* editor) : VidObjectBrush(editor, nullptr) {}

// Matches the type name without regard to case and searches only when the remembered name is still
// empty. A type not handled here gives an empty string, and the caller then leaves the image
// alone.
std::string VidCreateObjectBrush::DefaultImage(const std::string& visualType)
{
    DefaultImages& defaults = GetDefaults();
    const auto is = [&visualType](const char* word) { return num::EqualsNoCase(visualType, word); };
    if (is("sprite")) {
        if (defaults.sprite.empty()) defaults.sprite = FirstSpriteWithImage();
        return defaults.sprite;
    }
    // Both biped types share one remembered name, because they draw from the same animation sets.
    if (is("biped") || is("alpha_biped")) {
        if (defaults.biped.empty()) defaults.biped = FirstOf(BipedNames());
        return defaults.biped;
    }
    if (is("p2d")) {
        if (defaults.p2d.empty()) defaults.p2d = FirstOf(ListDataFiles("effects", "p2d"));
        return defaults.p2d;
    }
    if (is("vanim")) {
        if (defaults.vanim.empty()) defaults.vanim = FirstOf(VAnimNames());
        return defaults.vanim;
    }
    if (is("ogv")) {
        if (defaults.ogv.empty()) defaults.ogv = FirstOf(StreamFiles());
        return defaults.ogv;
    }
    if (is("softbody")) {
        if (defaults.softbody.empty()) defaults.softbody = FirstOf(ListDataFiles("effects", "sbd"));
        return defaults.softbody;
    }
    return std::string();
}

void VidCreateObjectBrush::ForgetDefaultImagesForTests()
{
    GetDefaults() = DefaultImages();
}

// Builds the complete object before the video gets it, then asks for a keyframe brush on it. An
// early return leaves the brush open with nothing added, so another type can be picked.
void VidCreateObjectBrush::OnPicked(const std::string& typeName)
{
    Video* video = GetVideo();
    if (video == nullptr) return;
    VidObjBase* object = VidObjBase::CreateFromName(typeName, video);
    if (object == nullptr) return;
    object->position = GetPointerWorldPos();
    // A type that comes without a visual falls back to a sprite. If even that fails the object is
    // deleted here, as it has not been handed to AddObject yet.
    if (object->GetVisual() == nullptr) object->SetVisual("sprite");
    if (object->GetVisual() == nullptr) {
        delete object;
        return;
    }
    const std::string visualType = VisualType(object);
    const std::string image = DefaultImage(visualType);
    if (!image.empty()) object->SetImage(image);
    // The id has to be assigned before the name is made from it: a sprite with id 7 is called
    // "sprite_007". The number is padded to three digits, and a longer one is written in full.
    object->AssignFreeID();
    char name[96];
    std::snprintf(name, sizeof(name), "%s_%03i", visualType.c_str(), static_cast<int>(object->id));
    object->name = name;
    // Read before AddObject, so the count is the position the new object will take: with four
    // objects present it gets index 4.
    object->index = static_cast<int32_t>(video->GetObjects().size());
    video->AddObject(object);
    target_ = object;
    target_->visible = true;
    // The request comes before SetDone, because OnBrushDone reads it to decide which brush
    // follows.
    editor_->SetPending(VideoEditor::kPendingKeyframe, target_);
    SetDone(true);
}

void VidCreateObjectBrush::Render(const math::Vec2&, float)
{
    // Until a type has been picked there is no object to draw or move. Afterwards the object
    // follows the pointer for as long as this brush is rendered.
    if (target_ == nullptr) return;
    ShowTarget();
    target_->position = GetPointerWorldPos();
}

void VidCreateObjectBrush::OnRelease()
{
    // A click before a type has been picked must not end the brush, since no object exists yet.
    if (target_ == nullptr) return;
    Video* video = GetVideo();
    VidObjBase* hit = video != nullptr ? video->ObjectAtPoint(GetPointerWorldPos(), 1) : nullptr;
    if (hit != nullptr) target_ = hit;
    SetDone(true);
}

// ---- VidSetKeyframeBrush -------------------------------------------------------------------

VidSetKeyframeBrush::VidSetKeyframeBrush(VideoEditor* editor, VidObjBase* target) : VidObjectBrush(editor, target)
{
    // OnKey and the Ctrl movement in Render ignore input while a text field has the focus, so the
    // focus is dropped to make the brush respond at once.
    ui::UIManager::Instance().SetTextFocus(nullptr);
    SetHelpText(target != nullptr && target->GetVisual() != nullptr ? kKeyframeHelp : kNoObjectHelp);
}

// Runs whichever way the brush ends and sets a key at the current frame if the object has none. It
// reaches the video through editor_ and writes to target_, so both must still exist; VideoEditor's
// destructor releases the brush first for this reason.
VidSetKeyframeBrush::~VidSetKeyframeBrush()
{
    Video* video = GetVideo();
    if (target_ != nullptr && video != nullptr && !target_->GetSequence().HasKeys()) {
        target_->SetKey(video->GetCurrentFrame());
    }
}

// Besides drawing the target, this polls the keyboard for dragging: with Ctrl held the object
// follows the pointer, and with Ctrl and A all its key positions move along.
void VidSetKeyframeBrush::Render(const math::Vec2&, float)
{
    if (target_ == nullptr) return;
    ShowTarget();
    input::Keyboard& keyboard = input::Keyboard::GetInstance();
    const bool aHeld = keyboard.IsKeyDown(static_cast<uint32_t>(editor::LetterKey('A')));
    // Tested before the Ctrl check, so that letting go of A ends the drag in either case and the
    // next one starts from fresh positions.
    if (!aHeld) movingAllKeys_ = false;
    if (!input::IsCtrlDown() || editor::IsTextFocused()) return;
    const math::Vec2 pointer = GetPointerWorldPos();
    if (aHeld) {
        VidKeyframeSequence& sequence = target_->GetSequence();
        const auto& keys = sequence.GetKeys();
        // The first frame of a drag records the key positions and the pointer; later frames only
        // read them.
        if (!movingAllKeys_) {
            savedKeyPositions_.clear();
            for (const auto& key : keys) savedKeyPositions_.push_back(key->pos);
            moveStart_ = pointer;
            movingAllKeys_ = true;
        }
        // The shift is measured from the start of the drag and applied to the saved positions, so
        // rounding does not build up from frame to frame. With the start at (0.2, 0.5) and the
        // pointer at (0.3, 0.5), a key saved at (0.4, 0.4) goes to (0.5, 0.4).
        const math::Vec2 shift = pointer - moveStart_;
        // The number of keys can change during a drag, for instance when F sets one, so both sizes
        // bound the loop. Without the second test it would read past the saved positions.
        for (size_t i = 0; i < keys.size() && i < savedKeyPositions_.size(); ++i) keys[i]->pos = savedKeyPositions_[i] + shift;
        sequence.Rebuild();
    }
    target_->position = pointer;
    RefreshReadout();
}

void VidSetKeyframeBrush::NudgeY(float step)
{
    if (target_ == nullptr) return;
    // Scaling by the frame time keeps the turning speed independent of the frame rate: a step of 1
    // with a frame time of 0.02 adds 2 to the rotation.
    target_->rotation += util::Timer::GetInstance().GetFrameTime() * step * 100.0f;
    RefreshReadout();
}

void VidSetKeyframeBrush::OnShiftDrag(const math::Vec2& delta)
{
    if (target_ == nullptr || editor::IsTextFocused()) return;
    // The axes are scaled separately, so a drag can change the proportions: a delta of (0.1, 0)
    // adds 0.5 to the width scale alone.
    target_->scale.x += 5.0f * delta.x;
    target_->scale.y += 5.0f * delta.y;
    RefreshReadout();
}

void VidSetKeyframeBrush::OnPicked(const std::string& imageName)
{
    if (target_ == nullptr) return;
    target_->SetImage(imageName);
    RefreshReadout();
}

// Returns true for each letter it handles, even when a missing target means that nothing happens.
// False is returned for other keys and while a text field has the focus.
bool VidSetKeyframeBrush::OnKey(const input::KeyState& key)
{
    if (editor::IsTextFocused()) return false;
    Video* video = GetVideo();
    const int32_t code = key.code;
    if (code == editor::LetterKey('A')) {
        // Ctrl with A is the gesture that moves all keys in Render, so it must not flip the
        // additive flag too.
        if (target_ != nullptr && !input::IsCtrlDown()) {
            target_->additive = !target_->additive;
            RefreshReadout();
        }
    } else if (code == editor::LetterKey('C')) {
        if (target_ != nullptr) {
            editor_->SetPending(VideoEditor::kPendingColour, target_);
            SetDone(true);
        }
    } else if (code == editor::LetterKey('F')) {
        if (target_ != nullptr && video != nullptr) {
            target_->SetKey(video->GetCurrentFrame());
            RefreshReadout();
        }
    } else if (code == editor::LetterKey('I')) {
        if (target_ != nullptr) OpenImagePicker();
    } else if (code == editor::LetterKey('L')) {
        if (target_ != nullptr) {
            VidKeyframeSequence& sequence = target_->GetSequence();
            // Steps through three modes rather than two: 0, 1, 2 and back to 0.
            sequence.SetSplineMode((sequence.GetSplineMode() + 1) % 3);
        }
    } else if (code == editor::LetterKey('M')) {
        if (target_ != nullptr && target_->GetVisual() != nullptr) {
            target_->GetVisual()->SetMask(!target_->GetVisual()->IsMask());
            RefreshReadout();
        }
    } else if (code == editor::LetterKey('Q')) {
        if (target_ != nullptr) AssignSound();
    } else if (code == editor::LetterKey('T')) {
        if (target_ != nullptr) {
            // Shift is read now and stored, because the flag is used only later, when
            // VidCloneTimelineBrush::OnPicked runs and Shift may be up again.
            VideoEditor::SetClonePositions(!input::IsShiftDown());
            editor_->SetPending(VideoEditor::kPendingClone, target_);
            SetDone(true);
        }
    } else {
        return false;
    }
    return true;
}

// Opens the list that suits the target's visual type and registers this brush as its receiver, so
// the choice arrives in OnPicked. A visual of another type, or none at all, opens nothing.
void VidSetKeyframeBrush::OpenImagePicker()
{
    const std::string type = VisualType(target_);
    if (type.empty() || owner_ == nullptr) return;
    const auto is = [&type](const char* word) { return num::EqualsNoCase(type, word); };
    if (is("sprite")) {
        editor::UISpriteSet* panel = owner_->OpenSpriteSelect(this, "Sprite");
        if (panel == nullptr) return;
        panel->Clear();
        // Built from the files the set was read from: the set's own order carries no meaning,
        // and a file's order is the one its author gave.
        for (const std::string& file : ui::SpriteSet::Instance().GetLoadedFiles()) panel->BuildSprite(file, false);
        return;
    }
    const char* title = nullptr;
    std::vector<std::string> items;
    if (is("ogv")) {
        title = "ogv";
        items = StreamFiles();
    } else if (is("biped") || is("alpha_biped")) {
        title = "Bipeds";
        items = BipedNames();
    } else if (is("vanim")) {
        title = "vanim";
        items = VAnimNames();
    } else if (is("p2d")) {
        title = "P2D";
        items = ListDataFiles("effects", "p2d");
    } else if (is("softbody")) {
        title = "softbody";
        items = ListDataFiles("effects", "sbd");
    } else {
        return;
    }
    editor::TextSelect* panel = owner_->OpenTextSelect(this, title);
    if (panel != nullptr) panel->SetItems(items, false);
}

void VidSetKeyframeBrush::AssignSound()
{
    // The sound belongs to a key, so without one at the current frame the user is not asked for a
    // file. The caller must have checked target_.
    if (target_->FindKeyAtCurrentFrame() == nullptr) return;
    const std::string path = editor::FileDialogs::Instance().OpenFileDialog("*.ogg, *.wav, *.mp3", "Sound File", "", "");
    // Three characters or fewer cannot hold a file name with one of these extensions; the test
    // also covers an empty result.
    if (path.size() <= 3) return;
    // The dialog may have run frames: the key is looked up again.
    VidKey* key = target_->FindKeyAtCurrentFrame();
    if (key == nullptr) return;
    // Only the last folder and the file name are stored, which keeps the disk layout of this
    // machine out of the key.
    key->triggerSound = LastFolderAndFile(path);
    RefreshReadout();
}

// ---- VidCloneTimelineBrush -----------------------------------------------------------------

VidCloneTimelineBrush::VidCloneTimelineBrush(VideoEditor* editor, VidObjBase* target) : VidObjectBrush(editor, target)
{
    Video* video = GetVideo();
    if (video == nullptr || editor == nullptr) return;
    std::vector<std::string> names;
    for (const VidObjBase* object : video->GetObjects()) {
        // Objects are told apart by name here, ignoring case, so others that share the target's
        // name are left out of the list as well.
        if (target != nullptr && num::EqualsNoCase(object->name, target->name)) continue;
        names.push_back(object->name);
    }
    editor::TextSelect* panel = editor->OpenTextSelect(this, "Objects");
    if (panel != nullptr) panel->SetItems(names, false);
}

void VidCloneTimelineBrush::Render(const math::Vec2&, float)
{
    ShowTarget();
}

void VidCloneTimelineBrush::OnRelease()
{
    Video* video = GetVideo();
    VidObjBase* hit = video != nullptr ? video->ObjectAtPoint(GetPointerWorldPos(), 1) : nullptr;
    // A click on another object changes which one receives the keys; the brush and its list stay
    // open.
    if (hit != nullptr) target_ = hit;
}

void VidCloneTimelineBrush::OnPicked(const std::string& name)
{
    Video* video = GetVideo();
    if (video != nullptr && target_ != nullptr) {
        const bool keepPositions = VideoEditor::GetClonePositions();
        for (const VidObjBase* object : video->GetObjects()) {
            // The list was built for the first target. After a click on another object it can
            // contain the new target's own name, so the target is skipped to avoid copying its
            // timeline onto itself.
            if (object == target_ || !num::EqualsNoCase(object->name, name)) continue;
            target_->CopyTimeline(*object, keepPositions);
        }
        RefreshReadout();
    }
    // The brush ends even when no object matched, and with no request pending no other brush
    // follows.
    SetDone(true);
}

// ---- VidSetColorBrush ----------------------------------------------------------------------

VidSetColorBrush::VidSetColorBrush(VideoEditor* editor, VidObjBase* target)
    : ColorPickerBrush(editor), editor_(editor), target_(target)
{
    // The tint is packed as alpha, red, green, blue from the highest byte down. 0x80FF4000 gives
    // red 1.0, green 64/255 (about 0.25), blue 0 and alpha 128/255 (about 0.5). Without a target
    // the picker starts at opaque white.
    const uint32_t tint = target != nullptr ? target->colour : 0xFFFFFFFFu;
    SetColor(static_cast<float>((tint >> 16) & 0xFF) / 255.0f, static_cast<float>((tint >> 8) & 0xFF) / 255.0f,
             static_cast<float>(tint & 0xFF) / 255.0f, static_cast<float>((tint >> 24) & 0xFF) / 255.0f);
}

void VidSetColorBrush::OnColorChanged(float red, float green, float blue, float alpha)
{
    // Shows the colour on the object while it is being chosen; no key is written until
    // OnColorPicked or F.
    if (target_ != nullptr) target_->colour = num::MakeColorARGB(red, green, blue, alpha);
}

void VidSetColorBrush::OnColorPicked(float red, float green, float blue, float alpha)
{
    if (target_ == nullptr || editor_ == nullptr) {
        SetDone(true);
        return;
    }
    // The object gets the colour before any key is set, because SetKey receives only a frame
    // number.
    target_->colour = num::MakeColorARGB(red, green, blue, alpha);
    Video* video = editor_->GetVideo();
    // An existing key at this frame has just its colour replaced, so its other values survive;
    // otherwise a new key is set.
    if (VidKey* key = target_->FindKeyAtCurrentFrame()) {
        key->color = math::Vec4(red, green, blue, alpha);
        target_->GetSequence().Rebuild();
    } else if (video != nullptr) {
        target_->SetKey(video->GetCurrentFrame());
    }
    // Goes back to the keyframe brush on the same object, so editing continues where C interrupted
    // it.
    editor_->SetPending(VideoEditor::kPendingKeyframe, target_);
    SetDone(true);
}

// F sets a key at the current frame without closing the picker. It is claimed even when there is
// no target or video, while other keys and typing in a text field are passed on.
bool VidSetColorBrush::OnKey(const input::KeyState& key)
{
    if (key.code != editor::LetterKey('F') || ui::UIManager::Instance().HasTextFocus()) return false;
    Video* video = editor_ != nullptr ? editor_->GetVideo() : nullptr;
    if (target_ != nullptr && video != nullptr) {
        editor_->Autosave();
        target_->SetKey(video->GetCurrentFrame());
        editor_->RefreshReadout();
    }
    return true;
}

} // namespace cutscene
