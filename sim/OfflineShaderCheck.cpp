/*
 * Checks a shader program's sources on the CPU in two stages. Each source is read and parsed in
 * turn, and the parsed shaders are linked only when all of them compile. Messages from both stages
 * pass through one filter that rewrites the compiler's log into lines naming the data file. An
 * empty result therefore means that nothing failed, or that the first source could not be opened.
 */
#include "sim/OfflineShaderCheck.h"

#include <memory>
#include <mutex>
#include <sstream>

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>

#include "base/DataText.h"

namespace {

// The version a source without "#version" is read as, as by a GL driver.
constexpr int kDefaultVersion = 110;

// Vertex leaves the switch and shares the final return, so a value outside the enum is also read
// as a vertex shader.
EShLanguage languageOf(OfflineShaderCheck::Stage stage)
{
    switch (stage) {
    case OfflineShaderCheck::Stage::TessControl:
        return EShLangTessControl;
    case OfflineShaderCheck::Stage::TessEvaluation:
        return EShLangTessEvaluation;
    case OfflineShaderCheck::Stage::Fragment:
        return EShLangFragment;
    case OfflineShaderCheck::Stage::Vertex:
        break;
    }
    return EShLangVertex;
}

// glslang keeps process-wide tables; they are made once and kept for the program's life.
void initialiseOnce()
{
    // call_once makes threads that arrive together wait until the tables are ready, so errors can
    // be called from several threads at once.
    static std::once_flag once;
    std::call_once(once, [] { glslang::InitializeProcess(); });
}

// Turns the compiler's "ERROR: 0:12: 'x' : undeclared identifier" lines into "<name> line 12: 'x' : undeclared
// identifier"; its closing count ("ERROR: 1 compilation errors. ...") and warnings are left out.
void collectErrors(const std::string& log, const std::string& name, bool linking, std::vector<std::string>& errors)
{
    const std::string errorMark = "ERROR: ";
    for (const std::string& line : splitLines(log)) {
        // rfind from position 0 can only match at the start of the line, so a line with the mark
        // further in is skipped.
        if (line.rfind(errorMark, 0) != 0)
            continue;
        std::string rest = line.substr(errorMark.size());
        if (rest.find("compilation errors") != std::string::npos || rest.find("compilation terminated") == 0)
            continue;
        // Link messages are passed on whole, without looking for a line number in them.
        if (linking) {
            errors.push_back(name + ": link: " + rest);
            continue;
        }
        // "<string>:<line>: what"
        const std::size_t firstColon = rest.find(':');
        // For "0:12: 'x' : undeclared" the colons are at 1 and 4, which gives the line text "12"
        // and leaves " 'x' : undeclared" as the message.
        const std::size_t secondColon = firstColon == std::string::npos ? firstColon : rest.find(':', firstColon + 1);
        const std::string lineText = secondColon == std::string::npos
            ? std::string()
            : rest.substr(firstColon + 1, secondColon - firstColon - 1);
        // Only digits between the two colons count as a line number; anything else is reported
        // without one, so no text is lost.
        if (!lineText.empty() && lineText.find_first_not_of("0123456789") == std::string::npos) {
            std::string what = rest.substr(secondColon + 1);
            if (!what.empty() && what[0] == ' ')
                what.erase(0, 1);
            errors.push_back(name + " line " + lineText + ": " + what);
        } else {
            errors.push_back(name + ": " + rest);
        }
    }
}

}  // namespace

std::vector<std::string> OfflineShaderCheck::errors(const std::vector<Source>& sources)
{
    initialiseOnce();
    std::vector<std::string> errors;
    std::vector<std::unique_ptr<glslang::TShader>> shaders;
    std::vector<std::string> texts;
    // The shaders keep pointers into these strings. Reserving the full count stops the vector from
    // reallocating, which would move the strings.
    texts.reserve(sources.size());
    bool compiled = true;
    for (const Source& source : sources) {
        std::string text;
        // An unreadable source ends the check at once: errors found in earlier sources are
        // returned, later ones are not compiled and nothing is linked.
        if (!readDataFile(source.path, text))
            return errors;
        texts.push_back(text);
        auto shader = std::make_unique<glslang::TShader>(languageOf(source.stage));
        const char* strings[] = {texts.back().c_str()};
        shader->setStrings(strings, 1);
        if (!shader->parse(GetDefaultResources(), kDefaultVersion, false, EShMsgDefault)) {
            // The loop goes on after a failure so that one call reports the errors of the
            // remaining sources too.
            compiled = false;
            const std::size_t before = errors.size();
            collectErrors(shader->getInfoLog(), source.dataPath, false, errors);
            // A failed parse whose log held no usable line still adds an error, since an empty
            // list would read as success.
            if (errors.size() == before)
                errors.push_back(source.dataPath + ": does not compile");
        }
        shaders.push_back(std::move(shader));
    }
    if (!compiled || sources.empty())
        return errors;
    // The program holds raw pointers to the shaders. Declared after them, it is destroyed first,
    // as glslang requires.
    glslang::TProgram program;
    for (const std::unique_ptr<glslang::TShader>& shader : shaders)
        program.addShader(shader.get());
    if (!program.link(EShMsgDefault)) {
        const std::size_t before = errors.size();
        // A link error belongs to no single source, so the first source's path stands for the
        // program.
        collectErrors(program.getInfoLog(), sources.front().dataPath, true, errors);
        if (errors.size() == before)
            errors.push_back(sources.front().dataPath + ": link: the program does not link");
    }
    return errors;
}
