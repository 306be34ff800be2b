// The game's frame until the game flow draws its states: a clear colour with the title picture
// in the middle of the screen, the title in the outlined title font above it, the start-up
// lines in the current language and a score in the bitmap font below it, the UI manager's
// panels (the main menu) over them, then the developer console and the software cursor. The start-up clip plays once in the middle of the frame (V plays it again);
// until the game flow exists the frame also advances the video kit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

class Image;
class TheoraStream;
class ZELGallery;

// Until the game's screens take the input: a left click away from the panels plays the bank's
// button sound (buttons play their own), Space its pop sound, through the audio manager.
class ZELSoundKeys : public input::KeyboardListener, public input::MouseListener {
public:
    static constexpr const char* kClickSound = "button_press";
    static constexpr const char* kSpaceSound = "pop";

    void OnKeyDown(const input::KeyState& key) override;
    void OnMousePress(const input::GestureEvent& button, const input::MouseState& state) override;
};

class ZELStartupFrame : public app::GameFlowService {
public:
    static constexpr uint32_t kClearColour = 0xFF6A3D7Au;
    static constexpr const char* kPicture = "pictures/title.png";
    // Screen pixels per picture pixel.
    static constexpr float kPictureScale = 8.0f;

    ZELStartupFrame();
    ~ZELStartupFrame() override;

    // Draws one frame: clear, picture, software cursor, present.
    void Update() override;
    // Lets the picture go while the renderer still exists.
    void Shutdown() override;
    void Reset() override;

    // String-table keys of the lines shown under the picture.
    static constexpr const char* kGreetingKey = "STARTUP_GREETING";
    static constexpr const char* kLanguageKey = "STARTUP_LANGUAGE";
    static constexpr const char* kCustomersKey = "STARTUP_CUSTOMERS";
    // The lines under the picture in the current language; the count fills the last line.
    static std::vector<std::u16string> GetLines(int32_t customers);

    // Fonts of the title, the three lines and the score (names of the font list).
    static constexpr const char* kTitleFont = "Title";
    static constexpr const char* kLineFonts[3] = {"Default", "gamefont", "SmallFont"};
    static constexpr const char* kScoreFont = "Score";
    static constexpr int32_t kDemoCustomers = 12;
    // The score: the part between the two 124 escapes comes from the alternate picture.
    static constexpr const char16_t* kScoreText = u"1250 |x2|";

    // The start-up clip (a name of the video folders), and how much of the screen's width it takes.
    static constexpr const char* kVideo = "intro";
    static constexpr float kVideoWidth = 0.5f;
    // Plays the start-up clip from its beginning (music muted meanwhile).
    void PlayVideo();
    bool IsVideoPlaying() const { return video_ != nullptr; }

    // The main menu and what it needs, in place of the game flow's loading state: the inline
    // sprite kinds, the sprite cache, the theme, the tips and the menu panel. False when the
    // menu panel did not load (the frame then shows no menu).
    static constexpr const char* kSpriteCache = "ui_img/sprites.bin";
    static constexpr const char* kTheme = "ui/theme.lua";
    static constexpr const char* kTipsPanel = "ui/tips.ui";
    static constexpr const char* kMenuPanel = "ui/main_menu.ui";
    // Widgets tagged so take player names: the name filter guards what they accept.
    static constexpr const char* kNameFilterTag = "NameFilter";
    // The menu button that opens the widget gallery until the game flow gives it a screen.
    static constexpr const char* kGalleryButton = "Play";
    bool LoadMenu();
    ZELGallery* GetGallery() const { return gallery_.get(); }

    // The keyboard walk of the game flow's UI state: Left, Right and Tab move along the Next
    // links from the navigation widget; nothing while a text field edits or the console is open.
    static bool Navigate(int32_t key);
    // The keyboard types into the console or a text field: the frame's letter keys keep quiet.
    static bool IsTyping();

    // The picture's place in normalised screen units for a picture and a screen in pixels.
    static void PlacePicture(uint32_t pictureWidth, uint32_t pictureHeight, uint32_t screenWidth,
                             uint32_t screenHeight, float& x, float& y, float& width, float& height);

private:
    class VideoKey;
    class MenuKeys;

    void DrawPicture();
    void DrawTexts();
    void UpdateVideo();
    void DrawVideo();
    void StopVideo();

    std::unique_ptr<Image> picture_;
    bool pictureTried_ = false;
    std::unique_ptr<TheoraStream> video_;
    std::unique_ptr<VideoKey> videoKey_;
    std::unique_ptr<MenuKeys> menuKeys_;
    std::unique_ptr<ZELGallery> gallery_;
    bool videoStarted_ = false;
};
