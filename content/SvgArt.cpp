// Reading the art sources and their pose tables, posing a source for one frame and rendering it.
#include "content/SvgArt.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace content {

namespace {

// The sources keep their processing instructions: the link to the shared stylesheet is one.
constexpr unsigned kSourceParsing = pugi::parse_default | pugi::parse_pi | pugi::parse_declaration;

// Opened in binary mode so that the bytes arrive unchanged on every platform. An empty file gives
// an empty string, which the XML check then has to judge.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("art: cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes a CSS colour. Red, green and blue are held to 0 to 1 and rounded to bytes, so 0.5 becomes
// 128; alpha stays a fraction with three decimals.
std::string hex(Colour c) {
    auto byte = [](float v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    char text[40];
    std::snprintf(text, sizeof text, "rgba(%d,%d,%d,%.3f)", byte(c.r), byte(c.g), byte(c.b), c.a);
    return text;
}

// "1 2 3" or "1,2 3,4": one or two numbers a key.
std::vector<std::pair<float, float>> parseKeys(const std::string& text, bool pairs,
                                               const std::string& where) {
    std::vector<std::pair<float, float>> keys;
    std::istringstream in(text);
    std::string item;
    while (in >> item) {
        float a = 0, b = 0;
        // Catches anything left after the number: "3px" fills it and makes the count 2 instead of
        // 1, so the item is refused instead of being read as 3.
        char tail = 0;
        int got = pairs ? std::sscanf(item.c_str(), "%f,%f%c", &a, &b, &tail)
                        : std::sscanf(item.c_str(), "%f%c", &a, &tail);
        if (got != (pairs ? 2 : 1) || !std::isfinite(a) || !std::isfinite(b))
            throw std::runtime_error(where + ": '" + item + "' is not " +
                                     (pairs ? "a pair x,y" : "a number"));
        // A single number is stored twice, so both forms share one type; steps with single values
        // read only the first.
        keys.push_back({a, pairs ? b : a});
    }
    if (keys.empty()) throw std::runtime_error(where + ": no values");
    return keys;
}

// "x y w h" with a positive size.
bool readViewBox(const std::string& text, ArtFamily& into) {
    float x, y, w, h;
    char tail;
    // Writes to the result only when everything is good, so a failed call leaves it as it was.
    // Testing !(w > 0) refuses NaN as well as zero, and the one sum is not finite if any of the
    // four is not. The blank before the last %c lets trailing spaces pass.
    if (std::sscanf(text.c_str(), "%f %f %f %f %c", &x, &y, &w, &h, &tail) != 4 || !(w > 0) ||
        !(h > 0) || !std::isfinite(x + y + w + h))
        return false;
    into.viewX = x, into.viewY = y, into.viewWidth = w, into.viewHeight = h;
    return true;
}

// The element with the given id anywhere under node, or an empty node.
pugi::xml_node byId(pugi::xml_node root, const std::string& id) {
    // Finds the first match in document order among the descendants, not the root itself. An
    // element without an id reads as an empty one, so an empty id must not be asked for; readPoses
    // refuses steps with an empty part.
    return root.find_node([&](pugi::xml_node n) { return id == n.attribute("id").as_string(); });
}

void appendStyle(pugi::xml_node node, const std::string& declaration) {
    // The new declaration goes last because in a style attribute the later of two for the same
    // property wins. The source's other declarations are kept.
    pugi::xml_attribute style = node.attribute("style");
    if (!style) style = node.append_attribute("style");
    std::string old = style.as_string();
    style.set_value((old.empty() ? declaration : old + ";" + declaration).c_str());
}

// Puts a transform outside the element's own, in its parent's coordinates.
void prependTransform(pugi::xml_node node, const std::string& transform) {
    // In an SVG transform list the leftmost acts last. Each further step therefore moves the part
    // as the earlier steps left it, and the order of steps in a pose matters.
    pugi::xml_attribute t = node.attribute("transform");
    if (!t) t = node.append_attribute("transform");
    std::string old = t.as_string();
    t.set_value((old.empty() ? transform : transform + " " + old).c_str());
}

// The element's text holder: its innermost tspan, or itself.
pugi::xml_node textHolder(pugi::xml_node text) {
    // Goes down through the first tspan at each level, so that replacing the text keeps the font
    // and position set on those spans.
    while (pugi::xml_node span = text.child("tspan"))
        text = span;
    return text;
}

std::string serialise(const pugi::xml_document& doc) {
    // The raw format adds no indentation, which could otherwise show up as spaces inside text.
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return out.str();
}

// Owns one librsvg handle for as long as it lives, and cannot be copied, since two owners would
// release it twice.
struct Handle {
    RsvgHandle* handle = nullptr;
    Handle(const std::string& svg, const std::string& basePath, const std::string& sheet) {
        GError* error = nullptr;
        handle = rsvg_handle_new_with_flags(RSVG_HANDLE_FLAGS_NONE);
        // Relative references (the shared stylesheet) are found beside the source.
        GFile* base = g_file_new_for_path(basePath.c_str());
        rsvg_handle_set_base_gfile(handle, base);
        g_object_unref(base);
        // The stream reads the string's own memory without copying it. That is enough, because the
        // read below finishes before the constructor returns.
        GInputStream* stream = g_memory_input_stream_new_from_data(
            svg.data(), static_cast<gssize>(svg.size()), nullptr);
        const bool read = rsvg_handle_read_stream_sync(handle, stream, nullptr, &error);
        g_object_unref(stream);
        if (!read) fail(basePath, "the source", error);
        // The colours go in after the source: librsvg takes a stylesheet only once it is loaded.
        if (!sheet.empty() &&
            !rsvg_handle_set_stylesheet(handle, reinterpret_cast<const guint8*>(sheet.data()),
                                        sheet.size(), &error))
            fail(basePath, "the colour stylesheet", error);
    }
    ~Handle() { g_object_unref(handle); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    // Copies the message before freeing the error that holds it. It also releases the handle
    // itself, because the destructor does not run for an object whose constructor throws.
    [[noreturn]] void fail(const std::string& path, const std::string& what, GError* error) {
        std::string message = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        g_object_unref(handle);
        throw std::runtime_error("art: " + path + ": librsvg cannot read " + what + ": " + message);
    }
};

}  // namespace

SvgArt::SvgArt(const std::string& artDir) {
    // An empty or missing directory leaves the set of families empty and is not an error; a bad
    // source inside an existing one is.
    if (artDir.empty() || !fs::is_directory(artDir)) return;
    for (const auto& entry : fs::directory_iterator(artDir)) {
        if (entry.path().extension() != ".svg") continue;
        ArtFamily family;
        family.name = entry.path().stem().string();
        family.sourcePath = entry.path().string();
        family.source = readText(entry.path());
        pugi::xml_document doc;
        if (!doc.load_string(family.source.c_str(), kSourceParsing))
            throw std::runtime_error("art: " + family.sourcePath + " is not well-formed XML");
        pugi::xml_node svg = doc.child("svg");
        if (!svg || !readViewBox(svg.attribute("viewBox").as_string(), family))
            throw std::runtime_error("art: " + family.sourcePath +
                                     ": the <svg> element needs a viewBox 'x y w h'");
        const std::string fit = svg.attribute("data-fit").as_string();
        if (!fit.empty() && fit != "box")
            throw std::runtime_error("art: " + family.sourcePath + ": data-fit is '" + fit +
                                     "'; the one fit there is is 'box'");
        family.inBox = fit == "box";
        fs::path poses = entry.path();
        // The pose table is the file of the same name ending in .poses. It is optional: without it
        // the source has no poses and is drawn as it stands.
        poses.replace_extension(".poses");
        if (fs::exists(poses)) readPoses(readText(poses), poses.string(), family);
        // Every part a pose changes is in the source.
        for (const auto& [poseName, pose] : family.poses)
            for (const PoseStep& step : pose.steps)
                if (step.kind != PoseStep::Kind::View && !byId(svg, step.part))
                    throw std::runtime_error("art: " + poses.string() + ": pose " + poseName +
                                             " changes part '" + step.part + "', which " +
                                             family.sourcePath + " does not have");
        // Stored only after every check has passed. The key is read from the name before the
        // assignment moves the contents away.
        families_[family.name] = std::move(family);
    }
}

void SvgArt::readPoses(const std::string& text, const std::string& fileName, ArtFamily& into) {
    pugi::xml_document doc;
    if (!doc.load_string(text.c_str()))
        throw std::runtime_error("art: " + fileName + " is not well-formed XML");
    pugi::xml_node root = doc.child("poses");
    if (!root) throw std::runtime_error("art: " + fileName + ": the root element is not <poses>");
    // Pivots are read in a pass of their own before any pose, so a pose may turn a part whose
    // pivot stands further down in the file.
    for (pugi::xml_node part : root.children("part")) {
        std::string id = part.attribute("id").as_string();
        // A missing pivot reads as empty text, which parseKeys refuses, so the test below only has
        // to catch an empty id or more than one pair.
        auto pivot = parseKeys(part.attribute("pivot").as_string(), true,
                               fileName + ": pivot of part '" + id + "'");
        if (id.empty() || pivot.size() != 1)
            throw std::runtime_error("art: " + fileName + ": <part> needs an id and a pivot 'x,y'");
        into.pivots[id] = pivot[0];
    }
    // The flag beside each kind tells whether its values are pairs x,y. It has no effect for kinds
    // without values.
    static const std::map<std::string, std::pair<PoseStep::Kind, bool>> kinds = {
        {"turn", {PoseStep::Kind::Turn, false}},  {"move", {PoseStep::Kind::Move, true}},
        {"scale", {PoseStep::Kind::Scale, true}}, {"fade", {PoseStep::Kind::Fade, false}},
        {"show", {PoseStep::Kind::Show, false}},  {"hide", {PoseStep::Kind::Hide, false}},
        {"view", {PoseStep::Kind::View, false}},  {"room", {PoseStep::Kind::Room, false}}};
    for (pugi::xml_node node : root.children("pose")) {
        std::string name = node.attribute("name").as_string();
        if (name.empty() || into.poses.count(name))
            throw std::runtime_error("art: " + fileName + ": a <pose> without a name or named '" +
                                     name + "' twice");
        // Creates the entry, so the test for a repeated name has to come before it.
        Pose& pose = into.poses[name];
        for (pugi::xml_node s : node.children()) {
            if (s.type() != pugi::node_element) continue;
            auto kind = kinds.find(s.name());
            std::string where = fileName + ": pose " + name + ": <" + s.name() + ">";
            if (kind == kinds.end()) throw std::runtime_error("art: " + where + " is unknown");
            PoseStep step;
            step.kind = kind->second.first;
            if (step.kind == PoseStep::Kind::View) {
                step.box = s.attribute("box").as_string();
                // A throwaway target: the box is parsed here only to refuse a bad one at loading.
                // The step keeps the text, and posedSource parses it again.
                ArtFamily check;
                if (!readViewBox(step.box, check))
                    throw std::runtime_error("art: " + where + " needs a box 'x y w h'");
                pose.steps.push_back(std::move(step));
                continue;
            }
            step.part = s.attribute("part").as_string();
            if (step.part.empty()) throw std::runtime_error("art: " + where + " names no part");
            // Show, hide and room carry no values. Their empty key list is what tells posedSource
            // not to ask keyedValue for one.
            bool keyed = step.kind != PoseStep::Kind::Show && step.kind != PoseStep::Kind::Hide &&
                         step.kind != PoseStep::Kind::Room;
            if (keyed) {
                step.keys = parseKeys(s.attribute("values").as_string(), kind->second.second,
                                      "art: " + where);
                // A turn or scale is about the part's pivot.
                if ((step.kind == PoseStep::Kind::Turn || step.kind == PoseStep::Kind::Scale) &&
                    !into.pivots.count(step.part))
                    throw std::runtime_error("art: " + where + ": part '" + step.part +
                                             "' has no <part> pivot");
            }
            pose.steps.push_back(std::move(step));
        }
    }
}

// Spreads the keys evenly over phase 0 to 1 and eases between neighbours; the list must not be
// empty. With keys 0, 10, 0 a phase of 0.125 gives at = 0.25 in the first span, eased to 0.15625,
// so the value is 1.5625.
std::pair<float, float> SvgArt::keyedValue(const std::vector<std::pair<float, float>>& keys,
                                           float phase) {
    if (keys.size() == 1) return keys[0];
    float at = std::clamp(phase, 0.0f, 1.0f) * static_cast<float>(keys.size() - 1);
    // Holds the index to the last span, so that phase 1 reads no key past the end: with three keys
    // at is 2, i stays 1 and f is 1, which gives the last key exactly.
    size_t i = std::min(static_cast<size_t>(at), keys.size() - 2);
    float f = at - static_cast<float>(i);
    f = f * f * (3 - 2 * f);  // eased in and out of each key
    return {keys[i].first + (keys[i + 1].first - keys[i].first) * f,
            keys[i].second + (keys[i + 1].second - keys[i].second) * f};
}

std::string SvgArt::colourSheet(const Style& style) {
    // Each colour comes as it is, lit (a gradient's light end) and shaded (its dark end); the
    // rules set fill and stop colour both, so one class serves shapes and gradient stops.
    std::string sheet;
    const Colour white = Colour::hex("#ffffff"), dark = Colour::hex("#1a1020");
    for (const auto& [role, c] : {std::pair{"colour", style.colour}, {"accent", style.accent}}) {
        const std::pair<std::string, Colour> tones[] = {
            {"", c}, {"-lit", c.mixed(white, 0.3f)}, {"-shade", c.mixed(dark, 0.3f)}};
        // The marks of importance let these rules win over a fill or stop colour that the source
        // sets for itself in the ordinary way.
        for (const auto& [suffix, tone] : tones)
            sheet += "." + std::string(role) + suffix + "{fill:" + hex(tone) +
                     " !important;stop-color:" + hex(tone) + " !important}\n";
        // Lines and rings in the colour itself.
        sheet += "." + std::string(role) + "-stroke{stroke:" + hex(c) + " !important}\n";
    }
    return sheet;
}

// Parses the stored source afresh on each call, so changes for one frame never reach the next. The
// poses are applied first and the word is fitted afterwards, because a pose may change both the
// view and the room that the fitting uses.
std::string SvgArt::posedSource(const Style& style, float phase) const {
    const ArtFamily& f = families_.at(style.shape);
    pugi::xml_document doc;
    doc.load_string(f.source.c_str(), kSourceParsing);
    pugi::xml_node svg = doc.child("svg");
    ArtFamily view = f;                // the viewBox a pose may change
    std::string roomId = "word-room";  // and the room of the word

    // The style may name several poses separated by blanks, applied from left to right; none
    // leaves the source as drawn. Where two set the view or the room, the later one holds.
    std::istringstream words(style.pose);
    std::string word;
    while (words >> word) {
        auto found = f.poses.find(word);
        if (found == f.poses.end())
            throw std::runtime_error("art: " + f.sourcePath + " has no pose '" + word + "'");
        for (const PoseStep& step : found->second.steps) {
            if (step.kind == PoseStep::Kind::View) {
                svg.attribute("viewBox").set_value(step.box.c_str());
                readViewBox(step.box, view);
                // The source's own size follows, so that the word is measured in the new view.
                for (const char* side : {"width", "height"})
                    if (!svg.attribute(side)) svg.append_attribute(side);
                svg.attribute("width").set_value(view.viewWidth);
                svg.attribute("height").set_value(view.viewHeight);
                continue;
            }
            // Always found, because the constructor checked every part that a pose names against
            // this same source.
            pugi::xml_node part = byId(svg, step.part);
            auto [a, b] = step.keys.empty() ? std::pair{0.0f, 0.0f} : keyedValue(step.keys, phase);
            char t[160];
            switch (step.kind) {
                case PoseStep::Kind::Turn: {
                    auto [px, py] = f.pivots.at(step.part);
                    std::snprintf(t, sizeof t, "rotate(%.3f %.3f %.3f)", a, px, py);
                    prependTransform(part, t);
                    break;
                }
                case PoseStep::Kind::Move:
                    std::snprintf(t, sizeof t, "translate(%.3f %.3f)", a, b);
                    prependTransform(part, t);
                    break;
                case PoseStep::Kind::Scale: {
                    auto [px, py] = f.pivots.at(step.part);
                    // Read from right to left: bring the pivot to the origin, scale, and put it
                    // back, so the pivot stays still. With pivot 50,80 and scale 1,0.5 the point
                    // 50,100 goes to 0,20, then 0,10, then 50,90.
                    std::snprintf(t, sizeof t,
                                  "translate(%.3f %.3f) scale(%.4f %.4f) translate(%.3f %.3f)", px,
                                  py, a, b, -px, -py);
                    prependTransform(part, t);
                    break;
                }
                case PoseStep::Kind::Fade:
                    // Sets the opacity instead of multiplying it, so of two fades on one part the
                    // later counts.
                    std::snprintf(t, sizeof t, "opacity:%.3f", std::clamp(a, 0.0f, 1.0f));
                    appendStyle(part, t);
                    break;
                case PoseStep::Kind::Show:
                    appendStyle(part, "display:inline");
                    break;
                // Views were dealt with before the switch; the case is here so that every kind is
                // listed.
                case PoseStep::Kind::View:
                    break;
                case PoseStep::Kind::Room:
                    roomId = step.part;
                    break;
                case PoseStep::Kind::Hide:
                    appendStyle(part, "display:none");
                    break;
            }
        }
    }

    pugi::xml_node text = byId(svg, "word");
    if (!text) {
        if (!style.word.empty())
            throw std::runtime_error("art: " + f.sourcePath + " has no text element 'word' for '" +
                                     style.word + "'");
        return serialise(doc);
    }
    pugi::xml_node holder = textHolder(text);
    // Done for an empty word as well, so that text standing in the source is cleared rather than
    // drawn.
    holder.text().set(style.word.c_str());
    pugi::xml_node room = byId(svg, roomId);
    // Without a room the word stays at the place and size the source gives it.
    if (style.word.empty() || !room) return serialise(doc);

    // The word is fitted into the room: measured as drawn, then centred on the room and scaled
    // to fill its width or its height, whichever it meets first.
    std::string posed = serialise(doc);
    Handle measure(posed, f.sourcePath, "");
    // A viewport of the view's own size makes one measured unit equal one user unit, so the result
    // needs shifting but no scaling.
    RsvgRectangle viewport{0, 0, view.viewWidth, view.viewHeight}, ink, logical;
    GError* error = nullptr;
    if (!rsvg_handle_get_geometry_for_layer(measure.handle, "#word", &viewport, &ink, &logical,
                                            &error)) {
        std::string message = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        throw std::runtime_error("art: " + f.sourcePath + ": cannot measure the word: " + message);
    }
    float rx = room.attribute("x").as_float(), ry = room.attribute("y").as_float();
    float rw = room.attribute("width").as_float(), rh = room.attribute("height").as_float();
    // A word of blanks leaves no ink, and a room without a size reads as 0. Neither can give a
    // scale, so the word is left unfitted.
    if (ink.width <= 0 || ink.height <= 0 || rw <= 0 || rh <= 0) return posed;
    // Measured in a viewport of the viewBox's size: user units less the viewBox's origin.
    float ix = static_cast<float>(ink.x) + view.viewX, iy = static_cast<float>(ink.y) + view.viewY;
    // The smaller ratio wins, so the word fits both ways and keeps its shape: ink of 200 by 50 in
    // a room of 100 by 40 gives min(0.5, 0.8) = 0.5, and the word becomes 100 by 25.
    float k = std::min(rw / static_cast<float>(ink.width), rh / static_cast<float>(ink.height));
    char t[200];
    // From right to left: the ink's centre goes to the origin, is scaled there, and moves to the
    // room's centre. It is put outside the text's own transform because the ink was measured with
    // that already applied.
    std::snprintf(t, sizeof t, "translate(%.3f %.3f) scale(%.4f) translate(%.3f %.3f)", rx + rw / 2,
                  ry + rh / 2, k, -(ix + static_cast<float>(ink.width) / 2),
                  -(iy + static_cast<float>(ink.height) / 2));
    prependTransform(text, t);
    return serialise(doc);
}

Canvas SvgArt::render(const Style& style, int width, int height, float phase, IntRect box) const {
    const ArtFamily& f = families_.at(style.shape);
    // The temporary source text lives until this statement ends, which is long enough because
    // Handle reads it while being built.
    Handle svg(posedSource(style, phase), f.sourcePath, colourSheet(style));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    // The box counts only for a source marked data-fit="box" and only with a positive size;
    // otherwise the drawing gets the whole canvas.
    if (f.inBox && box.w > 0 && box.h > 0)
        viewport = {static_cast<double>(box.x), static_cast<double>(box.y),
                    static_cast<double>(box.w), static_cast<double>(box.h)};
    GError* error = nullptr;
    bool drawn = rsvg_handle_render_document(svg.handle, cr, &viewport, &error);
    cairo_destroy(cr);
    // Cairo may hold back drawing, so the surface must be flushed before its memory is read
    // directly.
    cairo_surface_flush(surface);
    if (!drawn) {
        std::string message = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        cairo_surface_destroy(surface);
        throw std::runtime_error("art: " + f.sourcePath + ": cannot render: " + message);
    }
    // Cairo's pixels are native-endian ARGB words with colours times alpha; the canvas holds
    // straight RGBA bytes.
    Canvas canvas(width, height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<uint8_t>& out = canvas.pixels();
    for (int y = 0; y < height; ++y) {
        // Rows are found by cairo's stride in bytes, which may be more than four bytes times the
        // width, while the canvas rows are packed.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        uint8_t* o = out.data() + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x, o += 4) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            // A clear pixel has no colour to recover, and dividing by its alpha would divide by
            // zero; the canvas pixel stays as it was made.
            if (a == 0) continue;
            // Undoes the multiplication by alpha, rounding to nearest: 64 at alpha 128 gives
            // (16320 + 64) / 128 = 128. The limit of 255 keeps a colour slightly above its alpha
            // from wrapping round to dark.
            auto straight = [a](uint32_t c) {
                return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
            };
            // Shifting the whole word takes out the channels by value, so the result is the same
            // on machines of either byte order.
            o[0] = straight((p >> 16) & 0xff);
            o[1] = straight((p >> 8) & 0xff);
            o[2] = straight(p & 0xff);
            o[3] = static_cast<uint8_t>(a);
        }
    }
    cairo_surface_destroy(surface);
    return canvas;
}

}  // namespace content
