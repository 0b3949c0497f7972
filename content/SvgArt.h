// Pictures drawn from the SVG sources under content/art, rendered by librsvg: one source per family
// of pictures (art/<shape>.svg) and its poses (art/<shape>.poses). The manifest's colours reach a
// source through a stylesheet, its word through the text element "word", and its poses as
// transforms of the source's parts at the frame's phase of its animation. art/README.md describes
// the layout for the artists.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/Canvas.h"
#include "content/Manifest.h"

namespace content {

// One change a pose makes to a part, keyed over the animation: values[i] holds at phase
// i / (values.size() - 1), eased in between.
struct PoseStep {
    enum class Kind { Turn, Move, Scale, Fade, Show, Hide, View, Room };
    Kind kind = Kind::Show;
    std::string part;                           // the id of the element it changes
    std::vector<std::pair<float, float>> keys;  // angle, (dx, dy), (sx, sy) or opacity
    std::string box;                            // View: the source's viewBox in this pose
};

struct Pose {
    std::vector<PoseStep> steps;
};

struct ArtFamily {
    std::string name, sourcePath;
    std::string source;  // the SVG text
    float viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
    bool inBox = false;  // drawn into the manifest's box (root attribute data-fit="box")
    std::map<std::string, std::pair<float, float>> pivots;  // part id -> pivot
    std::map<std::string, Pose> poses;
};

class SvgArt {
  public:
    // Reads every family under artDir (an empty or missing folder holds none). Throws
    // std::runtime_error naming the file and the problem.
    explicit SvgArt(const std::string& artDir);

    bool has(const std::string& shape) const { return families_.count(shape) != 0; }
    const ArtFamily& family(const std::string& shape) const { return families_.at(shape); }

    // The picture of a style at width x height, its poses at phase (0 to 1 over the animation).
    // A family that asks for it is drawn into box (the frame's drawing box: its hit box, say)
    // instead of the whole picture; an empty box is the whole picture. Throws
    // std::runtime_error on a pose or part the source does not have.
    Canvas render(const Style& style, int width, int height, float phase, IntRect box = {}) const;

    // The source text as it is rendered: poses applied, the word written in and fitted.
    std::string posedSource(const Style& style, float phase) const;
    // The stylesheet that gives a style's colours to the source's classes.
    static std::string colourSheet(const Style& style);

    // Reads one pose table (the text of a .poses file) into a family; public for the tests.
    static void readPoses(const std::string& text, const std::string& fileName, ArtFamily& into);
    // The value keyed steps hold at a phase.
    static std::pair<float, float> keyedValue(const std::vector<std::pair<float, float>>& keys,
                                              float phase);

  private:
    std::map<std::string, ArtFamily> families_;
};

}  // namespace content
