// clipgen: encodes a short Ogg clip from a recipe (tools/video/*.txt) with libtheora's encoder
// and libvorbisenc, muxed with libogg. Pictures: a gradient with a moving square and a corner
// block whose colour steps with the frame number, or a PNG fading in and out over a soft
// gradient. Sound: a tone that changes pitch each second, a decaying chime, or rising bells.
// Usage: clipgen <recipe> <output> [picture.png]
#include <ogg/ogg.h>
#include <png.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The values here stand for every key a recipe leaves out. Width and height start at 0, so a
// recipe without them makes a clip of sound alone.
struct Recipe {
    int width = 0, height = 0, offsetX = 0, offsetY = 0;
    int fps = 25, chroma = 420;
    // Sets the length of both streams: seconds * fps frames and seconds * rate samples, each
    // rounded to a whole number.
    double seconds = 1.0;
    std::string picture = "square", tone = "steps";
    int channels = 2, rate = 44100;
    // The "fade" picture: the PNG's times in seconds and the gradient's top and bottom colours.
    double start = 0.0, fadeIn = 1.0, hold = 1.0, fadeOut = 1.0;
    int top[3] = {250, 228, 240}, bottom[3] = {226, 196, 228};
};

// The "fade" picture's layers: the gradient, and the PNG centred on the frame (RGBA, straight alpha).
struct Layers {
    // Both layers stay empty unless the picture is "fade", so only that branch of PictureRGB may
    // index them.
    std::vector<unsigned char> background;  // RGB, width x height
    std::vector<unsigned char> picture;     // RGBA, width x height, transparent where the PNG is not
};

// A finished Ogg page, header and body joined, with the time in seconds by which main merges the
// two streams.
struct Page {
    std::vector<unsigned char> bytes;
    double time = 0.0;
};

// Fails only when the file cannot be opened. Unknown keys are ignored, and when a key is repeated
// its last line wins.
bool ReadRecipe(const char* path, Recipe& recipe)
{
    std::ifstream in(path);
    if (!in) return false;
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line)) {
        // Without a '#' find gives npos and the whole line is kept. A blank line or a lone key
        // fails the two reads below and is skipped. A colour must be written without a leading
        // '#', which would cut it off here.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string key, value;
        if (words >> key >> value) values[key] = value;
    }
    // Leaves the field's default when the key is absent. The text goes through atof and is then
    // cast to the field's own type, so "25.9" gives an int field 25, and text that is no number
    // gives 0.
    auto number = [&](const char* key, auto& out) {
        auto it = values.find(key);
        if (it != values.end()) out = static_cast<std::remove_reference_t<decltype(out)>>(std::atof(it->second.c_str()));
    };
    number("width", recipe.width);
    number("height", recipe.height);
    number("offset_x", recipe.offsetX);
    number("offset_y", recipe.offsetY);
    number("fps", recipe.fps);
    number("chroma", recipe.chroma);
    number("seconds", recipe.seconds);
    number("channels", recipe.channels);
    number("rate", recipe.rate);
    number("start", recipe.start);
    number("fade_in", recipe.fadeIn);
    number("hold", recipe.hold);
    number("fade_out", recipe.fadeOut);
    if (values.count("picture")) recipe.picture = values["picture"];
    if (values.count("tone")) recipe.tone = values["tone"];
    // Colours as six hex digits; anything else keeps the default.
    auto colour = [&](const char* key, int rgb[3]) {
        auto it = values.find(key);
        if (it == values.end()) return;
        const std::string& v = it->second;
        if (v.size() != 6 || v.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return;
        // Two digits per channel: "fae4f0" gives 250, 228, 240.
        for (int c = 0; c < 3; ++c) rgb[c] = static_cast<int>(std::strtol(v.substr(2 * c, 2).c_str(), nullptr, 16));
    };
    colour("top", recipe.top);
    colour("bottom", recipe.bottom);
    return true;
}

// Reads a PNG as RGBA and centres it on a width x height frame (cropped where it is larger).
bool LoadLayers(const Recipe& r, const char* path, Layers& layers)
{
    png_image image;
    // libpng's simplified reader needs the struct zeroed and its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::fprintf(stderr, "clipgen: cannot read the picture %s: %s\n", path, image.message);
        return false;
    }
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which counts bytes by it. From here on a pixel is four bytes, whatever the
    // PNG stores.
    image.format = PNG_FORMAT_RGBA;
    if (image.width > 8192 || image.height > 8192) {
        std::fprintf(stderr, "clipgen: the picture %s is too large (%ux%u)\n", path, image.width, image.height);
        // finish_read releases the reader's state itself, but this path leaves before reaching it,
        // so the state is freed by hand.
        png_image_free(&image);
        return false;
    }
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "clipgen: cannot decode the picture %s: %s\n", path, image.message);
        return false;
    }
    const int w = r.width, h = r.height, pw = static_cast<int>(image.width), ph = static_cast<int>(image.height);
    layers.picture.assign(static_cast<size_t>(w * h * 4), 0);
    // Negative where the PNG is larger than the frame. A 400 wide PNG on a 320 wide frame gives
    // left = -40: each row is read from its column 40 and fills columns 0 to 319. A 100 wide one
    // gives left = 110 and fills columns 110 to 209 from its column 0.
    const int left = (w - pw) / 2, top = (h - ph) / 2;
    for (int y = std::max(0, top); y < std::min(h, top + ph); ++y) {
        const unsigned char* from = &pixels[static_cast<size_t>(((y - top) * pw + std::max(0, left) - left) * 4)];
        const int x0 = std::max(0, left), x1 = std::min(w, left + pw);
        std::memcpy(&layers.picture[static_cast<size_t>((y * w + x0) * 4)], from, static_cast<size_t>((x1 - x0) * 4));
    }
    // The gradient runs top to bottom; the sides darken a little towards the edges.
    layers.background.resize(static_cast<size_t>(w * h * 3));
    for (int y = 0; y < h; ++y) {
        // Runs from 0 on the top row to 1 on the bottom row; a frame one pixel high would divide
        // by zero, so it takes the top colour.
        const double v = h > 1 ? static_cast<double>(y) / (h - 1) : 0.0;
        for (int x = 0; x < w; ++x) {
            const double u = w > 1 ? 2.0 * x / (w - 1) - 1.0 : 0.0;
            // u is -1 at the left edge, 0 in the middle and 1 at the right edge, so the shade
            // falls from 1.0 in the middle to 0.92 at both sides.
            const double shade = 1.0 - 0.08 * u * u;
            for (int c = 0; c < 3; ++c) {
                const double value = (r.top[c] + (r.bottom[c] - r.top[c]) * v) * shade;
                layers.background[static_cast<size_t>((y * w + x) * 3 + c)] =
                    static_cast<unsigned char>(std::clamp(std::lround(value), 0L, 255L));
            }
        }
    }
    return true;
}

// How much of the picture shows at time t: eased in, held, eased out.
double PictureOpacity(const Recipe& r, double t)
{
    auto ease = [](double f) {
        f = std::clamp(f, 0.0, 1.0);
        return f * f * (3.0 - 2.0 * f);
    };
    // Seconds since the fade-in began, and seconds since the hold ended (negative until then).
    // With the default times, t = 0.5 gives 0.5, t = 1.5 gives 1.0 and t = 2.5 gives 0.5 again.
    const double in = t - r.start, out = in - r.fadeIn - r.hold;
    if (in <= 0.0) return 0.0;
    // With a fade-in of zero this test cannot hold, so there is no division by zero and the
    // picture appears at once.
    if (in < r.fadeIn) return ease(in / r.fadeIn);
    if (out <= 0.0) return 1.0;
    return r.fadeOut > 0.0 ? 1.0 - ease(out / r.fadeOut) : 0.0;
}

// Copies the bytes because an ogg_page only points into its stream's buffers, which later calls on
// the stream may reuse.
void TakePage(const ogg_page& page, double time, std::vector<Page>& out)
{
    Page p;
    p.bytes.assign(page.header, page.header + page.header_len);
    p.bytes.insert(p.bytes.end(), page.body, page.body + page.body_len);
    p.time = time;
    out.push_back(std::move(p));
}

// The corner block's colour for a frame: each channel low or high by the bits of frame % 8.
void CornerColour(int frame, int rgb[3])
{
    // Bit c of the number drives channel c: frame 5 is 101 in binary and gives 210, 40, 210. The
    // colours repeat after eight frames.
    for (int c = 0; c < 3; ++c) rgb[c] = ((frame % 8) >> c) & 1 ? 210 : 40;
}

// The frame's pixel; opacity is the faded picture's (PictureOpacity at the frame's time).
void PictureRGB(const Recipe& r, const Layers& layers, int frame, double opacity, int x, int y, int rgb[3])
{
    if (r.picture == "fade") {
        const size_t i = static_cast<size_t>(y * r.width + x);
        // The PNG's own alpha scaled by the fade; the colours below are mixed by it, and the added
        // 0.5 rounds to the nearest whole value.
        const double a = layers.picture[i * 4 + 3] / 255.0 * opacity;
        for (int c = 0; c < 3; ++c) {
            rgb[c] = static_cast<int>(layers.background[i * 3 + c] * (1.0 - a) + layers.picture[i * 4 + c] * a + 0.5);
        }
        return;
    }
    // Tested before the square, so the block stays readable when the two overlap.
    const int block = (r.width >= 96 && r.height >= 96) ? 32 : 16;
    if (x < block && y < block) {
        CornerColour(frame, rgb);
        return;
    }
    const int side = std::max(r.height / 4, 4);
    const int travel = std::max(r.width - side, 1);
    // The square moves 4 pixels a frame and bounces between the edges. At 320x240 its side is 60
    // and its travel 260: frame 50 puts it at 200, frame 65 at the far edge, 260, and frame 100
    // back at 120 (520 - 400). The motion repeats after 130 frames.
    const int sx = (frame * 4) % (2 * travel);
    const int left = sx < travel ? sx : 2 * travel - sx;
    const int top = (r.height - side) / 2;
    if (x >= left && x < left + side && y >= top && y < top + side) {
        rgb[0] = 230, rgb[1] = 230, rgb[2] = 60;
        return;
    }
    rgb[0] = 40 + 160 * x / std::max(r.width, 1);
    rgb[1] = 60 + 120 * y / std::max(r.height, 1);
    rgb[2] = 120;
}

// Video-range Rec. 601.
void ToYCbCr(const int rgb[3], double& y, double& cb, double& cr)
{
    const double R = rgb[0], G = rgb[1], B = rgb[2];
    // Black gives 16 and white 16 + 219 = 235. The weights of Cb and of Cr each add up to zero, so
    // greys land on 128 in both.
    y = 16.0 + (65.481 * R + 128.553 * G + 24.966 * B) / 255.0;
    cb = 128.0 + (-37.797 * R - 74.203 * G + 112.0 * B) / 255.0;
    cr = 128.0 + (112.0 * R - 93.786 * G - 18.214 * B) / 255.0;
}

// Rounds half away from zero as lround would for the values that are not clamped, without its call.
unsigned char Clamp8(double v) { return v <= 0.0 ? 0 : v >= 255.0 ? 255 : static_cast<unsigned char>(v + 0.5); }

// Header and data pages go to separate lists because main must place the headers of both streams
// before any data. False means that the encoder refused the settings or a frame.
bool EncodePictures(const Recipe& r, const Layers& layers, std::vector<Page>& headers, std::vector<Page>& data)
{
    th_info info;
    th_info_init(&info);
    // Theora codes frames in 16x16 blocks, so the frame is rounded up to a multiple of 16 and the
    // picture is a window inside it. A width of 100 with an offset of 6 gives (106 + 15) & ~15 =
    // 112.
    info.frame_width = static_cast<ogg_uint32_t>((r.width + r.offsetX + 15) & ~15);
    info.frame_height = static_cast<ogg_uint32_t>((r.height + r.offsetY + 15) & ~15);
    info.pic_width = static_cast<ogg_uint32_t>(r.width);
    info.pic_height = static_cast<ogg_uint32_t>(r.height);
    info.pic_x = static_cast<ogg_uint32_t>(r.offsetX);
    info.pic_y = static_cast<ogg_uint32_t>(r.offsetY);
    info.fps_numerator = static_cast<ogg_uint32_t>(r.fps);
    info.fps_denominator = 1;
    info.aspect_numerator = info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    // Any value other than 444 or 422 means 4:2:0; the shifts further down make the same choice,
    // and the two must agree.
    info.pixel_fmt = r.chroma == 444 ? TH_PF_444 : r.chroma == 422 ? TH_PF_422 : TH_PF_420;
    info.quality = 56;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    if (!encoder) return false;
    if (r.picture == "fade") {
        // The full-size clip is encoded at every build: the encoder's fastest search is plenty
        // for a still picture fading.
        int level = 0;
        if (th_encode_ctl(encoder, TH_ENCCTL_GET_SPLEVEL_MAX, &level, sizeof level) == 0) {
            th_encode_ctl(encoder, TH_ENCCTL_SET_SPLEVEL, &level, sizeof level);
        }
    }

    ogg_stream_state stream;
    // The serial number tells the two streams' pages apart in one file, so it must differ from the
    // one in EncodeSound.
    ogg_stream_init(&stream, 0x7E0);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    ogg_page page;
    bool first = true;
    // Gives one header packet per call and 0 once there are no more. The headers have to be out
    // before the first frame's packets are taken.
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        ogg_stream_packetin(&stream, &packet);
        // The first header alone opens the stream on a page of its own.
        if (first && ogg_stream_flush(&stream, &page)) TakePage(page, 0.0, headers);
        first = false;
    }
    while (ogg_stream_flush(&stream, &page)) TakePage(page, 0.0, headers);

    // 4:2:0 halves the chroma planes both ways, 4:2:2 halves only their width, and 4:4:4 leaves
    // them at full size.
    const int shiftX = r.chroma == 444 ? 0 : 1, shiftY = r.chroma == 420 ? 1 : 0;
    const int fw = static_cast<int>(info.frame_width), fh = static_cast<int>(info.frame_height);
    std::vector<unsigned char> planes[3];
    // The planes start as video black (16, 128, 128). The loop writes only inside the picture, so
    // the margin around it keeps this value for the whole clip.
    planes[0].assign(static_cast<size_t>(fw * fh), 16);
    const int cw = fw >> shiftX, ch = fh >> shiftY;
    planes[1].assign(static_cast<size_t>(cw * ch), 128);
    planes[2].assign(static_cast<size_t>(cw * ch), 128);
    // Chroma is averaged over the picture's pixels in each cell. The count is needed because a
    // cell on the edge may hold fewer: in 4:2:0 with offset_x 1 and offset_y 0, the first column
    // shares its cell with the margin, and 2 pixels are averaged instead of 4.
    std::vector<double> cbSum(static_cast<size_t>(cw * ch)), crSum(static_cast<size_t>(cw * ch));
    std::vector<int> counts(static_cast<size_t>(cw * ch));

    const int frames = static_cast<int>(std::lround(r.seconds * r.fps));
    double lastOpacity = -1.0;
    for (int k = 0; k < frames; ++k) {
        // A faded picture held at one opacity gives the same planes as the frame before.
        const double opacity = r.picture == "fade" ? PictureOpacity(r, static_cast<double>(k) / r.fps) : -1.0;
        // Other pictures carry an opacity of -1 and are drawn anew each frame. The first faded
        // frame is drawn too, since lastOpacity also starts at -1.
        const bool same = opacity >= 0.0 && opacity == lastOpacity;
        lastOpacity = opacity;
        if (!same) {
            std::fill(cbSum.begin(), cbSum.end(), 0.0);
            std::fill(crSum.begin(), crSum.end(), 0.0);
            std::fill(counts.begin(), counts.end(), 0);
            for (int y = 0; y < r.height; ++y) {
                for (int x = 0; x < r.width; ++x) {
                    int rgb[3];
                    PictureRGB(r, layers, k, opacity, x, y, rgb);
                    double Y, Cb, Cr;
                    ToYCbCr(rgb, Y, Cb, Cr);
                    const int fx = x + r.offsetX, fy = y + r.offsetY;
                    planes[0][static_cast<size_t>(fy * fw + fx)] = Clamp8(Y);
                    const size_t c = static_cast<size_t>((fy >> shiftY) * cw + (fx >> shiftX));
                    cbSum[c] += Cb;
                    crSum[c] += Cr;
                    ++counts[c];
                }
            }
            for (size_t c = 0; c < counts.size(); ++c) {
                // A cell wholly in the margin has nothing to average and keeps its neutral 128.
                if (!counts[c]) continue;
                planes[1][c] = Clamp8(cbSum[c] / counts[c]);
                planes[2][c] = Clamp8(crSum[c] / counts[c]);
            }
        }
        th_ycbcr_buffer buffer;
        for (int i = 0; i < 3; ++i) {
            buffer[i].width = i == 0 ? fw : cw;
            buffer[i].height = i == 0 ? fh : ch;
            buffer[i].stride = buffer[i].width;
            buffer[i].data = planes[i].data();
        }
        if (th_encode_ycbcr_in(encoder, buffer) != 0) return false;
        // The flag marks the last frame, so that its packet ends the stream. The packets of one
        // frame are all taken before the next frame goes in.
        while (th_encode_packetout(encoder, k == frames - 1, &packet) > 0) {
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page)) {
                // The granule position tells the last frame finished on the page. A page on which
                // no packet ends has position -1 and so a negative time, which puts it next in
                // main's merge once its turn comes.
                TakePage(page, th_granule_time(encoder, ogg_page_granulepos(&page)), data);
            }
        }
    }
    while (ogg_stream_flush(&stream, &page)) TakePage(page, th_granule_time(encoder, ogg_page_granulepos(&page)), data);
    ogg_stream_clear(&stream);
    th_comment_clear(&comment);
    th_encode_free(encoder);
    th_info_clear(&info);
    return true;
}

// A rising C major arpeggio of soft bells from the picture's fade-in, each note a sine with two
// quieter overtones dying sooner, panned from left to right; the clip's last 0.3 s fade out.
void Bells(const Recipe& r, double t, double out[2])
{
    static const double notes[] = {523.25, 659.26, 783.99, 1046.50};
    static const double pans[] = {-0.35, -0.1, 0.15, 0.35};
    out[0] = out[1] = 0.0;
    // Stays at 1 until 0.3 s before the end, then falls in a straight line: 0.15 s before the end
    // it is 0.5.
    const double tail = std::clamp((r.seconds - t) / 0.3, 0.0, 1.0);
    for (int k = 0; k < 4; ++k) {
        // Seconds since this note was struck. The notes start 0.25 s apart, so the fourth begins
        // 0.75 s after the start time and all of them may ring together.
        const double u = t - r.start - 0.25 * k;
        if (u <= 0.0) continue;
        // Rises over 12 ms so that a note does not begin with a click.
        const double attack = std::min(u / 0.012, 1.0);
        const double f = notes[k];
        const double note = std::exp(-1.4 * u) * std::sin(2 * M_PI * f * u) +
                            0.25 * std::exp(-3.0 * u) * std::sin(2 * M_PI * 2.0 * f * u) +
                            0.08 * std::exp(-6.0 * u) * std::sin(2 * M_PI * 3.01 * f * u);
        const double level = (k == 3 ? 0.16 : 0.12) * attack * tail * note;
        // Panning only lowers the far side: -0.35 gives left 1.0 and right 0.65, and 0.35 the
        // reverse.
        out[0] += level * (1.0 - std::max(pans[k], 0.0));
        out[1] += level * (1.0 + std::min(pans[k], 0.0));
    }
}

// The sample i of each channel (up to two are told apart; a third and later repeat the first).
void ToneSample(const Recipe& r, int64_t i, double out[2])
{
    // Taken from the sample's index rather than summed step by step, so no rounding error builds
    // up over the clip.
    const double t = static_cast<double>(i) / r.rate;
    if (r.tone == "bells") {
        Bells(r, t, out);
        // A single channel is fed from out[0] alone, so both sides are averaged into it; otherwise
        // the panned notes would be out of balance.
        if (r.channels < 2) out[0] = 0.5 * (out[0] + out[1]);
        return;
    }
    double s;
    if (r.tone == "chime") {
        const double decay = std::exp(-3.0 * t);
        s = decay * (0.3 * std::sin(2 * M_PI * 880.0 * t) + 0.1 * std::sin(2 * M_PI * 1320.0 * t));
    } else {
        // The pitch steps up each second.
        const double frequency = 220.0 * (1.0 + std::floor(t));
        // 220 Hz in the first second, 440 in the next, then 660. These are whole numbers of cycles
        // per second, so the sine is at zero at each change and the pitch steps without a jump in
        // the wave.
        s = 0.25 * std::sin(2 * M_PI * frequency * t);
    }
    out[0] = s;
    // The second channel is the first with its sign turned, so the two differ in a stereo clip but
    // cancel when added together.
    out[1] = -s;
}

bool EncodeSound(const Recipe& r, std::vector<Page>& headers, std::vector<Page>& data)
{
    vorbis_info info;
    vorbis_info_init(&info);
    // Refuses channel counts and rates that it has no mode for; this is the one failure
    // EncodeSound reports.
    if (vorbis_encode_init_vbr(&info, r.channels, r.rate, 0.3f) != 0) return false;
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x50D);
    ogg_packet h1, h2, h3;
    vorbis_analysis_headerout(&dsp, &comment, &h1, &h2, &h3);
    ogg_page page;
    ogg_stream_packetin(&stream, &h1);
    while (ogg_stream_flush(&stream, &page)) TakePage(page, 0.0, headers);
    // The first header has its own page by now. These two may share pages, and the flush after
    // them makes the sound data start on a new page.
    ogg_stream_packetin(&stream, &h2);
    ogg_stream_packetin(&stream, &h3);
    while (ogg_stream_flush(&stream, &page)) TakePage(page, 0.0, headers);

    const int64_t total = static_cast<int64_t>(std::llround(r.seconds * r.rate));
    int64_t written = 0;
    // Moves whatever the encoder has ready through to pages: blocks are analysed, passed through
    // the bitrate manager and packed, and full pages are taken. Without flush a partly filled page
    // waits for more packets; with it that page is taken as it is.
    auto drain = [&](bool flush) {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    // Vorbis counts granule positions in samples, so at a rate of 44100 position
                    // 44100 is 1.0 s, on the same scale as the video pages.
                    TakePage(page, static_cast<double>(ogg_page_granulepos(&page)) / r.rate, data);
                }
            }
        }
        if (flush) {
            while (ogg_stream_flush(&stream, &page)) {
                TakePage(page, static_cast<double>(ogg_page_granulepos(&page)) / r.rate, data);
            }
        }
    };
    while (written < total) {
        // 2500 samples go in as 1024, 1024 and 452.
        const int n = static_cast<int>(std::min<int64_t>(1024, total - written));
        float** buffer = vorbis_analysis_buffer(&dsp, n);
        for (int i = 0; i < n; ++i) {
            double s[2];
            ToneSample(r, written + i, s);
            for (int c = 0; c < r.channels; ++c) buffer[c][i] = static_cast<float>(c == 1 ? s[1] : s[0]);
        }
        // Tells the encoder how many samples of the buffer were filled. They must be written
        // before this call, and drain can only find blocks after it.
        vorbis_analysis_wrote(&dsp, n);
        written += n;
        drain(false);
    }
    // Zero samples mark the end of the input. Without this the encoder would hold back its last
    // blocks, and no packet would carry the end of stream.
    vorbis_analysis_wrote(&dsp, 0);
    drain(true);
    ogg_stream_clear(&stream);
    // Cleared in the reverse order of their setup: the block belongs to the dsp state, which in
    // turn refers to info.
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

} // namespace

// Exits with 2 for a wrong command line, including a "fade" recipe without its PNG, with 1 when
// reading, encoding or writing fails, and with 0 otherwise.
int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: clipgen <recipe> <output> [picture.png]\n");
        return 2;
    }
    Recipe recipe;
    if (!ReadRecipe(argv[1], recipe)) {
        std::fprintf(stderr, "clipgen: cannot read %s\n", argv[1]);
        return 1;
    }
    // A stream is left out by the word "none" or by a size, channel count or rate that is not
    // positive.
    const bool pictures = recipe.picture != "none" && recipe.width > 0 && recipe.height > 0;
    Layers layers;
    if (pictures && recipe.picture == "fade") {
        if (argc != 4) {
            std::fprintf(stderr, "clipgen: %s fades a picture: name its PNG after the output\n", argv[1]);
            return 2;
        }
        if (!LoadLayers(recipe, argv[3], layers)) return 1;
    }
    const bool sound = recipe.tone != "none" && recipe.channels > 0 && recipe.rate > 0;
    std::vector<Page> videoHeaders, videoData, audioHeaders, audioData;
    if (pictures && !EncodePictures(recipe, layers, videoHeaders, videoData)) {
        std::fprintf(stderr, "clipgen: the picture encoder refused %s\n", argv[1]);
        return 1;
    }
    if (sound && !EncodeSound(recipe, audioHeaders, audioData)) {
        std::fprintf(stderr, "clipgen: the sound encoder refused %s\n", argv[1]);
        return 1;
    }

    // Beginning pages first, then the other header pages, then data pages in time order.
    std::vector<const Page*> order;
    // Ogg wants the beginning page of each stream before any other page. The list holds pointers
    // into the four vectors, so these must not change from here on.
    if (!videoHeaders.empty()) order.push_back(&videoHeaders[0]);
    if (!audioHeaders.empty()) order.push_back(&audioHeaders[0]);
    for (size_t i = 1; i < videoHeaders.size(); ++i) order.push_back(&videoHeaders[i]);
    for (size_t i = 1; i < audioHeaders.size(); ++i) order.push_back(&audioHeaders[i]);
    size_t v = 0, a = 0;
    while (v < videoData.size() || a < audioData.size()) {
        // Takes the earlier page, and the video one on a tie. Video at 0.5 and 1.0 with sound at
        // 0.5 and 0.8 comes out as video 0.5, sound 0.5, sound 0.8, video 1.0. Once one list runs
        // out, the rest of the other follows.
        const bool takeVideo = a >= audioData.size() || (v < videoData.size() && videoData[v].time <= audioData[a].time);
        order.push_back(takeVideo ? &videoData[v++] : &audioData[a++]);
    }

    // Opened only after both encoders have finished, so a recipe that fails leaves an existing
    // output file untouched.
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::fprintf(stderr, "clipgen: cannot write %s\n", argv[2]);
        return 1;
    }
    for (const Page* page : order) std::fwrite(page->bytes.data(), 1, page->bytes.size(), out);
    // Closing writes out what is still buffered, so an error can first show here and must reach
    // the exit code.
    return std::fclose(out) == 0 ? 0 : 1;
}
