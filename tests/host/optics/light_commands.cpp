/*
 * Runs the workbench executable at CUTTING_HOST_PATH as a separate process for the optics and
 * render commands, and loads a plug-in in this process for its default stone. OpticsJson adds
 * --json and parses what the command prints. RenderPicture routes the picture through a temporary
 * PNG, reads it back and crops it. DefaultSolid describes the plug-in's first cutting, initialises
 * it and builds its solid. The only state shared between calls is RenderPicture's file counter.
 */
#include "light_commands.hpp"

#include "../solid/run_command.hpp"
#include "core/plugin.hpp"
#include "core/stone.hpp"
#include "evaluate/stone_solid.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace light_tests {

namespace host = cutting::host;
using host_tests::Quoted;
using host_tests::RunCommand;

namespace {

std::string Host(const std::string& arguments) { return Quoted(CUTTING_HOST_PATH) + " " + arguments; }

}  // namespace

nlohmann::json OpticsJson(const std::string& plugin, const std::string& arguments) {
    const host_tests::CommandResult r = RunCommand(Host("optics " + Quoted(plugin) + " " + arguments + " --json"));
    EXPECT_EQ(r.exitCode, 0) << arguments << "\n" << r.err;
    // The failure is already recorded by the EXPECT above; a failed run's output is not parsed,
    // and callers get an empty object instead.
    return r.exitCode == 0 ? nlohmann::json::parse(r.out) : nlohmann::json::object();
}

host_tests::CommandResult RunOptics(const std::string& plugin, const std::string& arguments) {
    return RunCommand(Host("optics " + Quoted(plugin) + " " + arguments));
}

test_support::RgbPixels RenderPicture(const std::string& plugin, const std::string& arguments, int size) {
    // Together with the process id, the counter gives each call its own file, so processes running
    // at the same time never share one: process 4242's third picture is light_pictures_4242_2.png.
    static int serial = 0;
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("light_pictures_" + std::to_string(::getpid()) + "_" +
                                        std::to_string(serial++) + ".png");
    const host_tests::CommandResult r = RunCommand(Host("render " + Quoted(plugin) + " " + arguments + " -o " + Quoted(file.string())));
    EXPECT_EQ(r.exitCode, 0) << arguments << "\n" << r.err;
    const test_support::RgbPixels picture = test_support::ReadPng(file.string());
    // The file is removed once it has been read, so repeated runs leave nothing behind.
    std::filesystem::remove(file);
    // The picture sits at the top, centred above its caption.
    return test_support::Crop(picture, (picture.width - size) / 2, 0, size, size);
}

host::solid::Solid DefaultSolid(const std::string& plugin) {
    auto loaded = host::Plugin::Load(plugin);
    // Only the plug-in's first cutting is used, and Init runs before the solid is built from it.
    host::Stone stone(loaded, loaded->Describe(loaded->CuttingIds().front()));
    stone.Init();
    return host::BuildStoneSolid(stone);
}

}  // namespace light_tests
