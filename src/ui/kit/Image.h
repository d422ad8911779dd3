#pragma once
// Images of the bundle, looked up by name as the screens name them ("close", "background.png").

#include <string>

#include <QImage>

namespace orvella::ui {

// The bundle image "images/<name>" (".png" added when the name has no extension); a null image, with a
// logged warning, when there is none.
QImage imageNamed(const std::string& name);

// The image drawn in one colour: every pixel takes the colour, keeping its own alpha.
QImage tinted(const QImage& image, const QColor& color);

} // namespace orvella::ui
