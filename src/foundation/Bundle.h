#pragma once
// Where the built-in resources ("the bundle") and the user's documents folder are.
//
// Resources: $ORVELLA_RESOURCES, else resources/ next to the executable or one folder up, else the
// source tree's resources/ of a development build.
// Documents: $ORVELLA_HOME, else $XDG_DATA_HOME/Orvella, else ~/.local/share/Orvella (the files the program
// writes there: DocumentsFiles.h).

#include <filesystem>
#include <optional>
#include <string>

namespace orvella {

std::filesystem::path resourcesDirectory();
// Created when missing.
std::filesystem::path documentsDirectory();

// The documents folder with the file name appended.
std::filesystem::path pathForDocumentsFile(const std::string& fileName);

// The resource "name.type" (type may be empty when name carries its extension); nothing when missing.
std::optional<std::filesystem::path> bundleResource(const std::string& name, const std::string& type = "");

// The resource with this file name and extension; a missing resource stops the program.
std::filesystem::path pathForBundleFile(const std::string& fileName);

} // namespace orvella
