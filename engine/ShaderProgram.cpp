#include "engine/ShaderProgram.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Node.h"

namespace eng {
namespace {

constexpr const char* kTag = "shader";

struct StockEntry {
    const char* name;
    ShaderStage stage;
    const char* source;
};

// The sources are kept as text so a real renderer could compile them; the
// headless engine only needs their stage to link a program.
const StockEntry& stockEntry(StockShader shader) {
    static const StockEntry kTexturedTintedVertex{"textured-tinted.vert", ShaderStage::Vertex,
                                                  "attribute vec4 a_position;\n"
                                                  "attribute vec2 a_texCoord;\n"
                                                  "attribute vec4 a_color;\n"
                                                  "uniform mat4 u_mvp;\n"
                                                  "varying vec2 v_texCoord;\n"
                                                  "varying vec4 v_color;\n"
                                                  "void main() {\n"
                                                  "    gl_Position = u_mvp * a_position;\n"
                                                  "    v_texCoord = a_texCoord;\n"
                                                  "    v_color = a_color;\n"
                                                  "}\n"};
    static const StockEntry kTexturedTintedFragment{
        "textured-tinted.frag", ShaderStage::Fragment,
        "varying vec2 v_texCoord;\n"
        "varying vec4 v_color;\n"
        "uniform sampler2D u_texture;\n"
        "void main() {\n"
        "    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);\n"
        "}\n"};
    static const StockEntry kTexturedVertex{"textured.vert", ShaderStage::Vertex,
                                            "attribute vec4 a_position;\n"
                                            "attribute vec2 a_texCoord;\n"
                                            "uniform mat4 u_mvp;\n"
                                            "varying vec2 v_texCoord;\n"
                                            "void main() {\n"
                                            "    gl_Position = u_mvp * a_position;\n"
                                            "    v_texCoord = a_texCoord;\n"
                                            "}\n"};
    static const StockEntry kGrayscaleFragment{"grayscale.frag", ShaderStage::Fragment,
                                               "varying vec2 v_texCoord;\n"
                                               "uniform sampler2D u_texture;\n"
                                               "void main() {\n"
                                               "    vec4 c = texture2D(u_texture, v_texCoord);\n"
                                               "    float y = dot(c.rgb, vec3(0.299, 0.587, 0.114));\n"
                                               "    gl_FragColor = vec4(y, y, y, c.a);\n"
                                               "}\n"};
    switch (shader) {
        case StockShader::TexturedTintedVertex:
            return kTexturedTintedVertex;
        case StockShader::TexturedTintedFragment:
            return kTexturedTintedFragment;
        case StockShader::TexturedVertex:
            return kTexturedVertex;
        case StockShader::GrayscaleFragment:
            return kGrayscaleFragment;
    }
    return kTexturedTintedVertex;
}

RefPtr<ShaderProgram>& defaultSlot() {
    static auto* slot = new RefPtr<ShaderProgram>();
    return *slot;
}

struct ProgramEntry {
    WeakRef<Node> node;
    RefPtr<ShaderProgram> program;
};

// Keyed by address for the lookup only; it is never walked in an order
// anyone can observe (dropDead only counts).
std::unordered_map<const Node*, ProgramEntry>& entries() {
    static auto* table = new std::unordered_map<const Node*, ProgramEntry>();
    return *table;
}

// The table size at which the next program change sweeps out dead entries.
// Sweeping on every change made each one cost the whole table: a home of a
// few hundred buildings greys and colours every building on each road
// activation, and the sweeps took most of the load time. Sweeping only once
// the table has doubled since the last sweep keeps it within twice the live
// entries and each change O(1) on average.
constexpr std::size_t kFirstSweepSize = 64;
std::size_t& nextSweepSize() {
    static std::size_t size = kFirstSweepSize;
    return size;
}

// The entry for a node that is still alive, or none. An entry whose node has
// died (its address now reused or not) is dropped on the spot.
ProgramEntry* liveEntry(const Node* node) {
    auto& table = entries();
    auto it = table.find(node);
    if (it == table.end()) return nullptr;
    if (it->second.node.get() != node) {
        table.erase(it);
        return nullptr;
    }
    return &it->second;
}

std::uint8_t multiplyBytes(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>((static_cast<unsigned>(a) * b) / 255u);
}

}  // namespace

const std::string& ShaderProgram::stockSource(StockShader shader) {
    static const std::map<StockShader, std::string> kTexts = [] {
        std::map<StockShader, std::string> texts;
        for (StockShader s : {StockShader::TexturedTintedVertex, StockShader::TexturedTintedFragment,
                              StockShader::TexturedVertex, StockShader::GrayscaleFragment})
            texts[s] = stockEntry(s).source;
        return texts;
    }();
    return kTexts.at(shader);
}

ShaderStage ShaderProgram::stockStage(StockShader shader) {
    return stockEntry(shader).stage;
}

const char* ShaderProgram::stockName(StockShader shader) {
    return stockEntry(shader).name;
}

ShaderProgram* ShaderProgram::createFromStock(StockShader vertex, StockShader fragment) {
    return makeObject<ShaderProgram>(vertex, fragment);
}

bool ShaderProgram::init(StockShader vertex, StockShader fragment) {
    if (stockStage(vertex) != ShaderStage::Vertex || stockStage(fragment) != ShaderStage::Fragment) {
        Log::error(kTag, std::string("cannot link \"") + stockName(vertex) + "\" with \"" +
                             stockName(fragment) + "\": a vertex stage and a fragment stage are needed");
        return false;
    }
    vertex_ = vertex;
    fragment_ = fragment;
    look_ = fragment == StockShader::GrayscaleFragment ? Look::Grayscale : Look::Tinted;
    return true;
}

std::string ShaderProgram::name() const {
    return std::string(stockName(vertex_)) + "+" + stockName(fragment_);
}

Color4B ShaderProgram::shade(Color4B texel, Color4B tint) const {
    if (look_ == Look::Grayscale) {
        const double luminance = 0.299 * texel.r + 0.587 * texel.g + 0.114 * texel.b;
        const auto y = static_cast<std::uint8_t>(std::lround(luminance));
        return {y, y, y, texel.a};
    }
    return {multiplyBytes(texel.r, tint.r), multiplyBytes(texel.g, tint.g), multiplyBytes(texel.b, tint.b),
            multiplyBytes(texel.a, tint.a)};
}

ShaderProgram* ShaderProgram::defaultProgram() {
    ENG_ASSERT_MAIN_THREAD();
    auto& slot = defaultSlot();
    if (!slot) {
        auto* program = new ShaderProgram();
        program->init(StockShader::TexturedTintedVertex, StockShader::TexturedTintedFragment);
        slot = program;
        program->release();  // the slot holds the only reference
    }
    return slot.get();
}

void ShaderProgram::dropDefault() {
    ENG_ASSERT_MAIN_THREAD();
    defaultSlot().reset();
}

ShaderProgram* NodePrograms::programOf(const Node* node) {
    ENG_ASSERT_MAIN_THREAD();
    if (node == nullptr) return nullptr;
    if (ProgramEntry* entry = liveEntry(node)) return entry->program.get();
    return ShaderProgram::defaultProgram();
}

void NodePrograms::setProgram(Node* node, ShaderProgram* program) {
    ENG_ASSERT_MAIN_THREAD();
    if (node == nullptr) {
        Log::warn(kTag, "setProgram: no node");
        return;
    }
    // Dead entries are swept out here, not from the node's destructor, which
    // knows nothing of programs; see nextSweepSize for how often.
    if (entries().size() >= nextSweepSize()) {
        dropDead();
        nextSweepSize() = std::max(kFirstSweepSize, 2 * entries().size());
    }
    if (program == nullptr) {
        entries().erase(node);
        return;
    }
    ProgramEntry& entry = entries()[node];
    if (entry.node.get() != node) entry.node = WeakRef<Node>(node);
    if (entry.program.get() != program) entry.program = program;
}

bool NodePrograms::hasOwnProgram(const Node* node) {
    ENG_ASSERT_MAIN_THREAD();
    return node != nullptr && liveEntry(node) != nullptr;
}

std::size_t NodePrograms::dropDead() {
    auto& table = entries();
    std::size_t dropped = 0;
    for (auto it = table.begin(); it != table.end();) {
        if (it->second.node.expired()) {
            it = table.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}

std::size_t NodePrograms::entryCount() {
    return entries().size();
}

void NodePrograms::clear() {
    entries().clear();
}

}  // namespace eng
