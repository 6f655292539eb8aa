#pragma once
// Shader programs as the headless engine knows them: objects with identity,
// built from the engine's stock shader sources and "linked" by checking that
// each source is of the stage it is used for. Nothing is drawn, but the game
// compares programs (is this sprite grey?), remembers a node's program to give
// it back later, and drops its programs when the app is destroyed, so each
// program is a reference-counted object and a node keeps the program it was
// given alive.
//
// Every node draws with the shared default program until it is given another.
// Node has no slot for a program, so the engine keeps a side table from node
// to program; an entry dies with its node (see NodePrograms).

#include <cstddef>
#include <string>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Node;

// The stock sources the engine ships. The default program pairs the two
// textured-and-tinted stages; the grey program pairs the plain textured
// vertex stage with the grey fragment stage.
enum class StockShader {
    TexturedTintedVertex,    // position, texture coordinate and vertex colour
    TexturedTintedFragment,  // texel x vertex colour
    TexturedVertex,          // position and texture coordinate only
    GrayscaleFragment,       // the texel's luminance, its own alpha
};

enum class ShaderStage { Vertex, Fragment };

class ShaderProgram : public Ref {
public:
    // What the fragment stage does to a texel; read by tests and by anything
    // that wants to know how a node would look.
    enum class Look { Tinted, Grayscale };

    // The source text of a stock shader and the stage it belongs to.
    static const std::string& stockSource(StockShader shader);
    static ShaderStage stockStage(StockShader shader);
    static const char* stockName(StockShader shader);

    // Builds and links a new program from two stock sources; none, with a
    // log line, when a source is used for the wrong stage.
    static ShaderProgram* createFromStock(StockShader vertex, StockShader fragment);

    // The program every node draws with until it is given another. Made on
    // first use and kept, like a cached texture, until `dropDefault`.
    static ShaderProgram* defaultProgram();
    // Lets go of the shared default program (app destroyed, test tear-down);
    // nodes still drawing with it keep it alive until they are gone.
    static void dropDefault();

    // Public only so makeObject can reach it; use the factories.
    ShaderProgram() = default;
    bool init(StockShader vertex, StockShader fragment);

    StockShader vertexShader() const { return vertex_; }
    StockShader fragmentShader() const { return fragment_; }
    // "<vertex>+<fragment>", for log lines and transcripts.
    std::string name() const;
    Look look() const { return look_; }
    bool isGrayscale() const { return look_ == Look::Grayscale; }

    // The colour this program gives a texel drawn with a node's tint: the
    // tinted look multiplies (rounding down, as 8-bit blending does); the grey
    // look takes the texel's luminance (0.299 R + 0.587 G + 0.114 B, rounded)
    // and ignores the tint, since its vertex stage carries no colour.
    Color4B shade(Color4B texel, Color4B tint) const;

private:
    StockShader vertex_ = StockShader::TexturedTintedVertex;
    StockShader fragment_ = StockShader::TexturedTintedFragment;
    Look look_ = Look::Tinted;
};

// Which program each node draws with. Entries are keyed by the node and
// checked through a weak handle, so a destroyed node's entry is never read
// back by a new node that happens to get the same address. Destroyed nodes'
// entries (and their references on the programs) are dropped by a program
// change once the table has doubled since the last sweep, or by `dropDead`;
// so a change costs O(1) on average and the table stays within twice the
// live entries.
class NodePrograms {
public:
    // The node's program, or the default program when it was never given one
    // (or was given none). Never none for a node.
    static ShaderProgram* programOf(const Node* node);
    // None puts the node back on the default program. The node keeps the
    // program alive while it lives.
    static void setProgram(Node* node, ShaderProgram* program);
    // True when the node was given a program of its own.
    static bool hasOwnProgram(const Node* node);

    // Drops the entries of destroyed nodes; answers how many went.
    static std::size_t dropDead();
    // Nodes with a program of their own (live or not yet dropped).
    static std::size_t entryCount();
    // Forgets every entry (app destroyed, test tear-down).
    static void clear();
};

}  // namespace eng
