// The game's frame until the game flow draws its states: a clear colour with the title picture
// in the middle of the screen and the software cursor over both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/app_services.h"

class Image;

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

    // The picture's place in normalised screen units for a picture and a screen in pixels.
    static void PlacePicture(uint32_t pictureWidth, uint32_t pictureHeight, uint32_t screenWidth,
                             uint32_t screenHeight, float& x, float& y, float& width, float& height);

private:
    void DrawPicture();

    std::unique_ptr<Image> picture_;
    bool pictureTried_ = false;
};
