// Frame lists in the property-list layout that texture packers write.
#include "content/PlistWriter.h"

#include <sstream>

namespace content {

namespace {

// Builds the whole property list as text in one pass: a dictionary of frames keyed by name, in the
// order given, then a metadata dictionary about the texture. The small helpers format rectangles,
// sizes and offsets as brace strings, while key() and str() wrap them in elements and pass them
// through this escaping, so a name containing & or < keeps the XML well formed. In a property-list
// dictionary a key's value comes straight after it, so each key() call must be followed by exactly
// one value.
std::string escaped(const std::string& text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

// Half-pixel values are exact in binary, so they print as "12" or "12.5".
std::string half(int twice) {
    std::ostringstream s;
    s << twice / 2;
    if (twice % 2 != 0) {
        // Integer division drops the sign here, since -1 / 2 is 0. Larger negatives keep theirs:
        // -3 prints -1 and then .5.
        if (twice < 0 && twice / 2 == 0) return "-0.5";
        s << ".5";
    }
    return s.str();
}

std::string rect(int x, int y, int w, int h) {
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," +
           std::to_string(h) + "}}";
}

std::string size(int w, int h) {
    return "{" + std::to_string(w) + "," + std::to_string(h) + "}";
}

void key(std::ostringstream& out, const char* indent, const std::string& k) {
    out << indent << "<key>" << escaped(k) << "</key>\n";
}

void str(std::ostringstream& out, const char* indent, const std::string& value) {
    out << indent << "<string>" << escaped(value) << "</string>\n";
}

}  // namespace

// For a 100 by 80 source trimmed to 51 by 30 at (10,20), the doubled offsets are 20 + 51 - 100 =
// -29 and 80 - 40 - 30 = 10, so the text is "{-14.5,5}". The vertical terms have the opposite sign
// because rows count downwards in the picture and the offset counts upwards.
std::string PlistWriter::offsetText(const PackedFrame& f) {
    // Twice the offset, to stay in whole numbers: 2 dx = 2 sx + w - W, 2 dy = H - 2 sy - h.
    int dx2 = 2 * f.trimmed.x + f.trimmed.w - f.sourceWidth;
    int dy2 = f.sourceHeight - 2 * f.trimmed.y - f.trimmed.h;
    return "{" + half(dx2) + "," + half(dy2) + "}";
}

std::string PlistWriter::write(const std::vector<PackedFrame>& frames, int format,
                               const std::string& textureFile, int width, int height) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<plist version=\"1.0\">\n<dict>\n";
    const char* i1 = "    ";
    const char* i2 = "        ";
    const char* i3 = "            ";
    key(out, i1, "frames");
    out << i1 << "<dict>\n";
    for (const PackedFrame& f : frames) {
        key(out, i2, f.name);
        out << i2 << "<dict>\n";
        // Position comes from the packed region but size from the trimmed picture, so width and
        // height stay unrotated even when the rotated flag is true.
        std::string texRect = rect(f.region.x, f.region.y, f.trimmed.w, f.trimmed.h);
        const char* rotated = f.rotated ? "<true/>" : "<false/>";
        // Any format other than 2 takes the second branch, yet the number is written unchanged
        // into the metadata, so callers must pass 2 or 3 for the keys and the number to agree.
        if (format == 2) {
            key(out, i3, "frame");
            str(out, i3, texRect);
            key(out, i3, "offset");
            str(out, i3, offsetText(f));
            key(out, i3, "rotated");
            out << i3 << rotated << "\n";
            key(out, i3, "sourceColorRect");
            str(out, i3, rect(f.trimmed.x, f.trimmed.y, f.trimmed.w, f.trimmed.h));
            key(out, i3, "sourceSize");
            str(out, i3, size(f.sourceWidth, f.sourceHeight));
        } else {
            key(out, i3, "aliases");
            out << i3 << "<array/>\n";
            key(out, i3, "spriteOffset");
            str(out, i3, offsetText(f));
            key(out, i3, "spriteSize");
            str(out, i3, size(f.trimmed.w, f.trimmed.h));
            key(out, i3, "spriteSourceSize");
            str(out, i3, size(f.sourceWidth, f.sourceHeight));
            key(out, i3, "textureRect");
            str(out, i3, texRect);
            key(out, i3, "textureRotated");
            out << i3 << rotated << "\n";
        }
        out << i2 << "</dict>\n";
    }
    out << i1 << "</dict>\n";
    key(out, i1, "metadata");
    out << i1 << "<dict>\n";
    key(out, i2, "format");
    out << i2 << "<integer>" << format << "</integer>\n";
    key(out, i2, "realTextureFileName");
    str(out, i2, textureFile);
    key(out, i2, "size");
    str(out, i2, size(width, height));
    key(out, i2, "textureFileName");
    str(out, i2, textureFile);
    out << i1 << "</dict>\n</dict>\n</plist>\n";
    return out.str();
}

}  // namespace content
