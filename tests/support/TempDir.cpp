/*
 * Makes a uniquely named directory under /tmp and deletes it with its contents on destruction,
 * first returning to the working directory that enter saved.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

TempDir::TempDir()
{
    char pattern[] = "/tmp/kelvo-test-XXXXXX";
    // mkdtemp fills in the X's in place, so pattern has to be a writable array.
    char* made = mkdtemp(pattern);
    root = made != nullptr ? std::string(made) : std::string("/tmp");
}

TempDir::~TempDir()
{
    if (!previous.empty())
        (void)chdir(previous.c_str());
    // After a failed mkdtemp root is /tmp itself, which must not be deleted.
    if (root != "/tmp") {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
}

std::string TempDir::write(const std::string& relative, const std::string& content) const
{
    std::filesystem::path full = std::filesystem::path(root) / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out << content;
    return full.string();
}

void TempDir::enter()
{
    char buffer[4096] = {};
    if (getcwd(buffer, sizeof(buffer)) != nullptr)
        previous = buffer;
    (void)chdir(root.c_str());
}
