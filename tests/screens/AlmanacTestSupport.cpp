#include "AlmanacTestSupport.h"

#include <filesystem>

namespace orvella::almanac_test {

void saveGrab(QWidget* widget, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(ORVELLA_TEST_BINARY_DIR) / "grabs";
    std::filesystem::create_directories(dir);
    widget->grab().toImage().save(QString::fromStdString((dir / (name + ".png")).string()));
}

} // namespace orvella::almanac_test
