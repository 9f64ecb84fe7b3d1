#pragma once
// Shader programs, headless: a program keeps the sources (and the file names they came from), the
// attribute locations bound to it and the uniform values set on it; nothing is compiled. Nodes
// carry their program (Node::setGLProgram) and the draw record names it in DrawCommand::program.
//
//   auto* p = new GLProgram();
//   p->initWithByteArrays(shaders::positionTextureA8ColorVert, fragmentSource.c_str());
//   p->bindAttribLocation(GLProgram::ATTRIBUTE_NAME_POSITION, GLProgram::VERTEX_ATTRIB_POSITION);
//   p->link();
//   GLProgramCache::getInstance()->addGLProgram(p, "mblink");
//   p->release();
//   sprite->setGLProgram(GLProgramCache::getInstance()->getGLProgram("mblink"));
#include <map>
#include <string>

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {

// The engine's own shader sources (GLSL text; recorded, never compiled).
namespace shaders {
extern const char* const positionTextureColorVert;
extern const char* const positionTextureColorFrag;
extern const char* const positionTextureColorAlphaTestFrag;
extern const char* const positionColorVert;
extern const char* const positionColorFrag;
extern const char* const positionTextureA8ColorVert;
extern const char* const positionTextureA8ColorFrag;
}  // namespace shaders

class GLProgram : public Ref {
public:
    // The built-in programs of the cache.
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_COLOR = "PositionTextureColor";
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_COLOR_ALPHA_TEST = "PositionTextureColorAlphaTest";
    static constexpr const char* SHADER_NAME_POSITION_COLOR = "PositionColor";
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_A8_COLOR = "PositionTextureA8Color";

    // The vertex attributes of the built-in shaders and their usual locations.
    static constexpr const char* ATTRIBUTE_NAME_POSITION = "a_position";
    static constexpr const char* ATTRIBUTE_NAME_COLOR = "a_color";
    static constexpr const char* ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
    enum : unsigned int { VERTEX_ATTRIB_POSITION = 0, VERTEX_ATTRIB_COLOR = 1, VERTEX_ATTRIB_TEX_COORD = 2 };

    struct Uniform {
        enum class Type { NONE, INT, FLOAT, VEC2, VEC3, VEC4 };
        Type type = Type::NONE;
        int location = -1;
        int intValue = 0;
        float values[4] = {0, 0, 0, 0};
    };

    GLProgram();
    // Autoreleased; nullptr when a source is missing.
    static GLProgram* createWithByteArrays(const char* vertexSource, const char* fragmentSource);
    static GLProgram* createWithFilenames(const std::string& vertexFile, const std::string& fragmentFile);

    // Keeps the sources. A null or empty source is refused (false, one log line).
    bool initWithByteArrays(const char* vertexSource, const char* fragmentSource);
    // Reads both files through FileUtils and keeps their names; a file that cannot be read (or is
    // empty) is refused (false, one log line naming it).
    bool initWithFilenames(const std::string& vertexFile, const std::string& fragmentFile);

    const std::string& getVertexShaderFile() const { return _vertexFile; }
    const std::string& getFragmentShaderFile() const { return _fragmentFile; }
    const std::string& getVertexShaderSource() const { return _vertexSource; }
    const std::string& getFragmentShaderSource() const { return _fragmentSource; }

    void bindAttribLocation(const std::string& attributeName, unsigned int index);
    // The bound location, or -1.
    int getAttribLocation(const std::string& attributeName) const;
    const std::map<std::string, unsigned int>& getAttributes() const { return _attributes; }

    // Succeeds once both sources are present; a program that was never initialised does not link.
    bool link();
    bool isLinked() const { return _linked; }
    void updateUniforms() {}
    // Counts the times the program was made current (recorded).
    void use() { ++_useCount; }
    int getUseCount() const { return _useCount; }

    // Uniform locations are handed out by name on first ask (from 0 up).
    int getUniformLocation(const std::string& name);
    int getUniformLocationForName(const std::string& name) { return getUniformLocation(name); }
    // Setting a location that was never handed out is ignored with a log line.
    void setUniformLocationWith1i(int location, int value);
    void setUniformLocationWith1f(int location, float value);
    void setUniformLocationWith2f(int location, float v1, float v2);
    void setUniformLocationWith3f(int location, float v1, float v2, float v3);
    void setUniformLocationWith4f(int location, float v1, float v2, float v3, float v4);
    // The uniform recorded under a name, or nullptr.
    const Uniform* getUniform(const std::string& name) const;
    const std::map<std::string, Uniform>& getUniforms() const { return _uniforms; }

    // The program's name: its key in the program cache once added (a generated "GLProgram#<n>"
    // before that).
    const std::string& getName() const { return _name; }

private:
    friend class GLProgramCache;
    Uniform* uniformAt(int location, const char* what);
    void setFloats(int location, Uniform::Type type, float v1, float v2, float v3, float v4);

    std::string _name;
    std::string _vertexFile, _fragmentFile;
    std::string _vertexSource, _fragmentSource;
    std::map<std::string, unsigned int> _attributes;
    std::map<std::string, Uniform> _uniforms;
    std::map<int, std::string> _uniformNames;
    bool _initialised = false;
    bool _linked = false;
    int _useCount = 0;
};

// Programs by name. The built-in programs (GLProgram::SHADER_NAME_*) are there from the start.
class GLProgramCache {
public:
    static GLProgramCache* getInstance();

    // Keeps (retains) the program under the key, replacing what the key held, and names the
    // program after the key. A null program or an empty key is ignored.
    void addGLProgram(GLProgram* program, const std::string& key);
    // nullptr when nothing is kept under the key.
    GLProgram* getGLProgram(const std::string& key) const;
    GLProgram* programForKey(const std::string& key) const { return getGLProgram(key); }
    void removeGLProgram(const std::string& key);
    // Drops every program and restores the built-in ones.
    void reloadDefaultGLPrograms();
    size_t size() const { return _programs.size(); }

private:
    GLProgramCache();
    void loadDefaults();
    std::map<std::string, GLProgram*> _programs;  // retained
};

}  // namespace engine
