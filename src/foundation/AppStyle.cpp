#include "foundation/AppStyle.h"

namespace orvella {

AppStyleRegular::AppStyleRegular()
    : AppStyle{"regular",
               Color::white(),
               Color::fromHex("9b9b9bff"),
               Color::fromHex("000000ff"),
               Color::fromHex("a0a0d7ff"),
               Color::fromHex("46465fff"),
               Color::fromHex("282836ff"),
               Color::fromHex("141418ff"),
               Color::fromHex("4a3b3bff"),
               Color::fromHex("3f533fff")} {}

AppStyleRedMode::AppStyleRedMode()
    : AppStyle{"redMode",
               Color::fromHex("ff0000ff"),
               Color::fromHex("9b0000ff"),
               Color::fromHex("000000ff"),
               Color::fromHex("a00000ff"),
               Color::fromHex("460000ff"),
               Color::fromHex("280000ff"),
               Color::fromHex("140000ff"),
               Color::fromHex("4a0000ff"),
               Color::fromHex("3f0000ff")} {}

} // namespace orvella
