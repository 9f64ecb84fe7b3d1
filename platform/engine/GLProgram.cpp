/*
 * Records shader programs as plain data and shares them by key, without calling a graphics API. A
 * program takes its sources from memory or through FileUtils, and link() succeeds only after both
 * were accepted. Uniforms live in two maps, name to record and location to name, which
 * getUniformLocation fills together so that the setters can work from the number alone. The cache
 * holds one reference for each entry, builds its default programs in its constructor, and renames
 * a program to the key it is stored under. The node accessors at the end attach a program and its
 * name to a node.
 */
#include "engine/GLProgram.h"

#include <string>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace engine {

namespace shaders {
const char* const positionTextureColorVert = R"(attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const positionTextureColorFrag = R"(varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord);
}
)";

// A texel goes when its own alpha is at or below u_alphaValue, before the vertex colour is
// applied: with 0.5, alpha 0.5 is discarded and 0.6 is drawn, however faint the vertex colour.
const char* const positionTextureColorAlphaTestFrag = R"(varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alphaValue;
void main() {
    vec4 texColor = texture2D(u_texture, v_texCoord);
    if (texColor.a <= u_alphaValue) discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

const char* const positionColorVert = R"(attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying vec4 v_fragmentColor;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

const char* const positionColorFrag = R"(varying vec4 v_fragmentColor;
void main() {
    gl_FragColor = v_fragmentColor;
}
)";

// The alpha-only texture draws with the same vertex stage.
const char* const positionTextureA8ColorVert = positionTextureColorVert;

const char* const positionTextureA8ColorFrag = R"(varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(u_texture, v_texCoord).a);
}
)";
}  // namespace shaders

namespace {
unsigned long g_programNumber = 1;
}

GLProgram::GLProgram() { _name = "GLProgram#" + std::to_string(g_programNumber++); }

GLProgram* GLProgram::createWithByteArrays(const char* vertexSource, const char* fragmentSource) {
    auto* p = new GLProgram();
    if (p->initWithByteArrays(vertexSource, fragmentSource)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

GLProgram* GLProgram::createWithFilenames(const std::string& vertexFile, const std::string& fragmentFile) {
    auto* p = new GLProgram();
    if (p->initWithFilenames(vertexFile, fragmentFile)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

// Copies both texts and turns null into empty. A repeated call clears the linked state, so link()
// must follow again, while bound attributes and uniforms stay.
bool GLProgram::initWithByteArrays(const char* vertexSource, const char* fragmentSource) {
    _vertexSource = vertexSource ? vertexSource : "";
    _fragmentSource = fragmentSource ? fragmentSource : "";
    _linked = false;
    _initialised = !_vertexSource.empty() && !_fragmentSource.empty();
    if (!_initialised)
        log("GLProgram: %s shader source is empty", _vertexSource.empty() ? "the vertex" : "the fragment");
    return _initialised;
}

bool GLProgram::initWithFilenames(const std::string& vertexFile, const std::string& fragmentFile) {
    _vertexFile = vertexFile;
    _fragmentFile = fragmentFile;
    FileUtils* fu = FileUtils::getInstance();
    std::string vertex = fu->getStringFromFile(vertexFile);
    std::string fragment = fu->getStringFromFile(fragmentFile);
    // When both files fail, only the vertex file is named. Whatever text was read is still kept,
    // but the program counts as uninitialised, so link() refuses it.
    if (vertex.empty() || fragment.empty()) {
        log("GLProgram: shader file \"%s\" is missing or empty", (vertex.empty() ? vertexFile : fragmentFile).c_str());
        _vertexSource = vertex;
        _fragmentSource = fragment;
        _initialised = false;
        _linked = false;
        return false;
    }
    return initWithByteArrays(vertex.c_str(), fragment.c_str());
}

void GLProgram::bindAttribLocation(const std::string& attributeName, unsigned int index) {
    _attributes[attributeName] = index;
}

int GLProgram::getAttribLocation(const std::string& attributeName) const {
    auto it = _attributes.find(attributeName);
    return it == _attributes.end() ? -1 : static_cast<int>(it->second);
}

bool GLProgram::link() {
    if (!_initialised) {
        log("GLProgram: \"%s\" cannot be linked without both shader sources", _name.c_str());
        _linked = false;
        return false;
    }
    _linked = true;
    return true;
}

// The next location is the number of names already known; names are never removed, so numbers stay
// unique. Asking for u_texture first gives 0, u_color next gives 1, and u_texture again gives 0.
// The name is not checked against the shader source, and only an empty one gives -1.
int GLProgram::getUniformLocation(const std::string& name) {
    if (name.empty()) return -1;
    auto it = _uniforms.find(name);
    if (it != _uniforms.end()) return it->second.location;
    int location = static_cast<int>(_uniformNames.size());
    Uniform u;
    u.location = location;
    _uniforms[name] = u;
    _uniformNames[location] = name;
    return location;
}

GLProgram::Uniform* GLProgram::uniformAt(int location, const char* what) {
    auto it = _uniformNames.find(location);
    if (it == _uniformNames.end()) {
        log("GLProgram: \"%s\": %s for unknown uniform location %d ignored", _name.c_str(), what, location);
        return nullptr;
    }
    // Both maps are filled together, so this finds an existing record rather than creating one.
    // Map elements do not move, so the pointer survives later insertions.
    return &_uniforms[it->second];
}

void GLProgram::setUniformLocationWith1i(int location, int value) {
    if (Uniform* u = uniformAt(location, "int value")) {
        u->type = Uniform::Type::INT;
        u->intValue = value;
    }
}

void GLProgram::setUniformLocationWith1f(int location, float value) {
    setFloats(location, Uniform::Type::FLOAT, value, 0, 0, 0);
}

void GLProgram::setUniformLocationWith2f(int location, float v1, float v2) {
    setFloats(location, Uniform::Type::VEC2, v1, v2, 0, 0);
}

void GLProgram::setUniformLocationWith3f(int location, float v1, float v2, float v3) {
    setFloats(location, Uniform::Type::VEC3, v1, v2, v3, 0);
}

void GLProgram::setUniformLocationWith4f(int location, float v1, float v2, float v3, float v4) {
    setFloats(location, Uniform::Type::VEC4, v1, v2, v3, v4);
}

// The shared path of the float setters. Components a type lacks are passed as 0, so a vec2 of 3
// and 4 is stored as 3, 4, 0, 0 and leaves nothing of an earlier vec4.
void GLProgram::setFloats(int location, Uniform::Type type, float v1, float v2, float v3, float v4) {
    Uniform* u = uniformAt(location, "float value");
    if (!u) return;
    u->type = type;
    u->values[0] = v1;
    u->values[1] = v2;
    u->values[2] = v3;
    u->values[3] = v4;
}

const GLProgram::Uniform* GLProgram::getUniform(const std::string& name) const {
    auto it = _uniforms.find(name);
    return it == _uniforms.end() ? nullptr : &it->second;
}

// ---- the cache ----

GLProgramCache* GLProgramCache::getInstance() {
    // Created on first use and never deleted, so it outlives static objects that may still ask for
    // it at exit.
    static GLProgramCache* cache = new GLProgramCache();
    return cache;
}

GLProgramCache::GLProgramCache() { loadDefaults(); }

void GLProgramCache::loadDefaults() {
    struct Builtin {
        const char* key;
        const char* vertex;
        const char* fragment;
    };
    const Builtin builtins[] = {
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, shaders::positionTextureColorVert,
         shaders::positionTextureColorFrag},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_ALPHA_TEST, shaders::positionTextureColorVert,
         shaders::positionTextureColorAlphaTestFrag},
        {GLProgram::SHADER_NAME_POSITION_COLOR, shaders::positionColorVert, shaders::positionColorFrag},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR, shaders::positionTextureA8ColorVert,
         shaders::positionTextureA8ColorFrag},
    };
    for (const auto& b : builtins) {
        auto* p = new GLProgram();
        p->initWithByteArrays(b.vertex, b.fragment);
        p->bindAttribLocation(GLProgram::ATTRIBUTE_NAME_POSITION, GLProgram::VERTEX_ATTRIB_POSITION);
        p->bindAttribLocation(GLProgram::ATTRIBUTE_NAME_COLOR, GLProgram::VERTEX_ATTRIB_COLOR);
        p->bindAttribLocation(GLProgram::ATTRIBUTE_NAME_TEX_COORD, GLProgram::VERTEX_ATTRIB_TEX_COORD);
        p->link();
        addGLProgram(p, b.key);
        // addGLProgram took its own reference; dropping this one leaves the cache as sole owner.
        p->release();
    }
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key) {
    if (!program || key.empty()) {
        log("GLProgramCache: a program needs a key and a program; ignored");
        return;
    }
    // Retained before the old entry is released: if the same program is stored again under its
    // key, releasing first could destroy it.
    program->retain();
    auto it = _programs.find(key);
    if (it != _programs.end()) it->second->release();
    program->_name = key;
    _programs[key] = program;
}

// The pointer is borrowed: a caller that keeps it beyond the entry's removal or replacement must
// retain it.
GLProgram* GLProgramCache::getGLProgram(const std::string& key) const {
    auto it = _programs.find(key);
    return it == _programs.end() ? nullptr : it->second;
}

void GLProgramCache::removeGLProgram(const std::string& key) {
    auto it = _programs.find(key);
    if (it == _programs.end()) return;
    GLProgram* p = it->second;
    _programs.erase(it);
    p->release();
}

void GLProgramCache::reloadDefaultGLPrograms() {
    std::map<std::string, GLProgram*> old;
    // The map is emptied before anything is released, so loadDefaults starts with no entries. A
    // holder with its own reference keeps the old object, while the next look-up gives a new one.
    old.swap(_programs);
    for (auto& [key, p] : old) p->release();
    loadDefaults();
}

// ---- the node's program (declared in Node.h) ----

void Node::setGLProgram(GLProgram* program) {
    _glProgram.reset(program);
    // The name is taken now, and adding a program to the cache renames it, so add it first if the
    // node is to carry the key.
    _glProgramName = program ? Name(program->getName()) : Name();
}

GLProgram* Node::getGLProgram() const { return static_cast<GLProgram*>(_glProgram.get()); }

}  // namespace engine
