#pragma once
// Text over the sky: every name that survived placement in ClutterPrevention during the frame, and the
// four compass points on the horizon with their marker icon. Both are screen-aligned quads drawn with
// the Textured pipeline from cached text textures.

#include <memory>
#include <string>
#include <vector>

#include "foundation/Mat.h"
#include "foundation/TextAttributes.h"
#include "gpu/RenderCommandEncoder.h"
#include "gpu/RenderPipelineState.h"
#include "gpu/Texture.h"
#include "render/Camera.h"
#include "render/TextImage.h"

namespace orvella {

// The text-texture form of a string in a style: the style's font (Helvetica for the system font),
// size, weight and colour (white when it has none).
AttributedText attributedText(const std::string& text, const TextAttributes& style);

class LabelRenderer {
public:
    struct Direction {
        double azimuth = 0; // radians from north toward east
        std::string label;  // also the localisation key
    };

    // "N", "E", "S", "W" at 0, pi/2, pi and 3 pi/2.
    static const std::vector<Direction>& directions();
    // "compassDirectionIcon" (required).
    static const std::shared_ptr<gpu::Texture>& compassIcon();
    // Screen points (origin bottom-left) to clip space: translation by (-1, -1, 0) x scale (2/W, 2/H, 1).
    static Float4x4 screenMatrix(const Camera& camera);

    // Draws every placed label that has a string, in list order, then empties the placement list.
    // Answers how many it drew.
    int drawLabels(const std::shared_ptr<gpu::RenderPipelineState>& texturedPipeline,
                   gpu::RenderCommandEncoder& encoder, const Camera& camera);

    // A compass point that is on screen: its horizon anchor in screen points.
    struct CompassPlacement {
        std::string label;
        Vec2f anchor;
    };
    // The compass points in front of the camera and on screen; `frame` has the observer's north, west
    // and zenith directions in the scene as its first three columns.
    static std::vector<CompassPlacement> compassPlacements(const Camera& camera, const Float4x4& frame);
    // Draws the marker icon and the localised letter under each compass point on screen.
    void drawCompassLabels(const std::shared_ptr<gpu::RenderPipelineState>& texturedPipeline,
                           gpu::RenderCommandEncoder& encoder, const Camera& camera, const Float4x4& frame);
};

} // namespace orvella
