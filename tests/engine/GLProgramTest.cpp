// Shader programs: built from files or sources (recorded), attributes and uniforms, the cache
// by name, programs carried by nodes, and blend functions in the draw record.
#include <gtest/gtest.h>

#include <string>

#include "ServicesTestSupport.h"
#include "engine/Engine.h"

using namespace engine;

namespace {

// Each test gets its own harness and scene, but the program cache is a singleton shared by them
// all.
class GLProgramTest : public ::testing::Test {
protected:
    // The harness is declared before the scene, so it is already built when Scene::create() runs.
    // Keep the two members in that order.
    void SetUp() override { h.runScene(scene); }
    // Tests put entries such as "mblink" into the shared cache, so the built-in programs are
    // reloaded before the next test looks them up.
    void TearDown() override { GLProgramCache::getInstance()->reloadDefaultGLPrograms(); }

    TestHarness h;
    Scene* scene = Scene::create();
};

TEST_F(GLProgramTest, AProgramFromShaderFilesIsRecordedCachedAndDrawnWith) {
    services_test::ScratchDir dir;
    dir.write("Mask.vsh", "attribute vec4 a_position;\nvoid main() {}\n");
    dir.write("Mask.fsh", "void main() { gl_FragColor = vec4(1.0); }\n");
    auto* p = GLProgram::createWithFilenames(dir.file("Mask.vsh"), dir.file("Mask.fsh"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getVertexShaderFile(), dir.file("Mask.vsh"));
    EXPECT_EQ(p->getFragmentShaderSource(), "void main() { gl_FragColor = vec4(1.0); }\n");
    // OpenGL applies attribute bindings at link time, so the three binds come before link().
    p->bindAttribLocation(GLProgram::ATTRIBUTE_NAME_POSITION, GLProgram::VERTEX_ATTRIB_POSITION);
    p->bindAttribLocation(GLProgram::ATTRIBUTE_NAME_COLOR, GLProgram::VERTEX_ATTRIB_COLOR);
    p->bindAttribLocation(GLProgram::ATTRIBUTE_NAME_TEX_COORD, GLProgram::VERTEX_ATTRIB_TEX_COORD);
    // The binding can be read back before linking. A name that was never bound gives -1, as in
    // OpenGL.
    EXPECT_EQ(p->getAttribLocation("a_texCoord"), 2);
    EXPECT_EQ(p->getAttribLocation("a_normal"), -1);
    EXPECT_TRUE(p->link());

    // Uniforms by name, their values recorded.
    int time = p->getUniformLocation("u_time");
    int tint = p->getUniformLocation("u_tint");
    // Asking again for a known name must give the same location, while a different name gets a
    // different one.
    EXPECT_EQ(p->getUniformLocation("u_time"), time);
    EXPECT_NE(time, tint);
    p->setUniformLocationWith1f(time, 0.25f);
    p->setUniformLocationWith4f(tint, 1, 0.5f, 0, 1);
    // Values are set by location but read back by name, so this also checks that each location
    // leads to the right uniform. For u_tint, index 1 is the second of the four floats, 0.5.
    ASSERT_NE(p->getUniform("u_time"), nullptr);
    EXPECT_EQ(p->getUniform("u_time")->type, GLProgram::Uniform::Type::FLOAT);
    EXPECT_FLOAT_EQ(p->getUniform("u_time")->values[0], 0.25f);
    EXPECT_FLOAT_EQ(p->getUniform("u_tint")->values[1], 0.5f);
    LogCapture log;
    p->setUniformLocationWith1i(99, 1);  // never handed out
    EXPECT_FALSE(log.lines().empty());

    // Cached under its name; nodes carry it and the record names it.
    GLProgramCache::getInstance()->addGLProgram(p, "mblink");
    EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram("mblink"), p);
    EXPECT_EQ(p->getName(), "mblink");
    auto* sprite = Sprite::create("Normal_Objects_Wild_f1.png");
    sprite->setGLProgram(GLProgramCache::getInstance()->getGLProgram("mblink"));
    scene->addChild(sprite);
    // A step has to draw the scene before the record can be searched for the sprite.
    h.step();
    EXPECT_EQ(h.record().findNode(sprite)->programName(), "mblink");
    // The node keeps its program when the cache lets go of it.
    GLProgramCache::getInstance()->removeGLProgram("mblink");
    h.step();
    EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram("mblink"), nullptr);
    // The cache has dropped its entry by now, so the sprite's own hold on the program is what
    // keeps it usable.
    ASSERT_EQ(sprite->getGLProgram(), p);
    EXPECT_TRUE(sprite->getGLProgram()->isLinked());
    // A null program takes the custom one off the node, and the record then shows an empty name.
    sprite->setGLProgram(nullptr);
    h.step();
    EXPECT_EQ(h.record().findNode(sprite)->programName(), "");
}

TEST_F(GLProgramTest, MissingShadersAreReportedAndTheBuiltInsAreThere) {
    LogCapture log;
    // A missing file gives null instead of a half-built program, and the log names the vertex
    // shader path.
    EXPECT_EQ(GLProgram::createWithFilenames("shaders/none.vsh", "shaders/none.fsh"), nullptr);
    EXPECT_TRUE(log.contains("shaders/none.vsh"));

    // The blink program's fragment file missing: an empty source, refused, never linked, but
    // still cached and drawn with by name.
    GLProgram* cached = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR);
    ASSERT_NE(cached, nullptr);
    EXPECT_TRUE(cached->isLinked());
    EXPECT_EQ(cached->getAttribLocation(GLProgram::ATTRIBUTE_NAME_COLOR), 1);
    auto* blink = new GLProgram();
    // No scratch file is written in this test, so the fragment text comes from a file that is not
    // found. The temporary string lives until the full call ends, which keeps its c_str() pointer
    // valid for the init.
    EXPECT_FALSE(blink->initWithByteArrays(shaders::positionTextureA8ColorVert,
                                           FileUtils::getInstance()->getStringFromFile("Mask.fsh").c_str()));
    EXPECT_FALSE(blink->link());
    GLProgramCache::getInstance()->addGLProgram(blink, "mblink");
    // The reference from new is given up once the cache has the program. From here on it is
    // reached by name through the cache.
    blink->release();
    auto* sprite = Sprite::create("Normal_Objects_Orb.png");
    sprite->setGLProgram(GLProgramCache::getInstance()->getGLProgram("mblink"));
    scene->addChild(sprite);
    h.step();
    EXPECT_EQ(h.record().findNode(sprite)->programName(), "mblink");

    for (const char* name : {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, GLProgram::SHADER_NAME_POSITION_COLOR,
                             GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_ALPHA_TEST})
        EXPECT_NE(GLProgramCache::getInstance()->getGLProgram(name), nullptr) << name;
}

TEST_F(GLProgramTest, BlendFunctionsReachTheDrawRecord) {
    const BlendFunc additive{GL_SRC_ALPHA, GL_ONE};
    // This pair gives source times destination plus destination, which brightens what lies
    // beneath. A white source over 0.4 gives 0.4 + 0.4 = 0.8.
    const BlendFunc flash{GL_DST_COLOR, GL_ONE};
    auto* bar = Sprite::create("Normal_Background_Cylinder.png");
    bar->setBlendFunc(additive);
    auto* flashSprite = Sprite::create("BonusWhite.png");
    flashSprite->setBlendFunc(flash);
    auto* shapes = DrawNode::create();
    shapes->drawDot(Vec2(5, 5), 2, Color4F::WHITE);
    shapes->setBlendFunc(flash);
    auto* timerSprite = Sprite::create("bar.png");
    // The blend is set on the inner sprite only. The timer is what joins the scene, and its record
    // must still show the sprite's blend.
    timerSprite->setBlendFunc(additive);
    auto* timer = ProgressTimer::create(timerSprite);
    timer->setPercentage(50);
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (Node* n : {static_cast<Node*>(bar), static_cast<Node*>(flashSprite), static_cast<Node*>(shapes),
                    static_cast<Node*>(timer)})
        scene->addChild(n);
    h.step();
    EXPECT_EQ(h.record().findNode(bar)->blend, additive);
    EXPECT_EQ(h.record().findNode(flashSprite)->blend, flash);
    EXPECT_EQ(h.record().findNode(shapes)->blend, flash);
    EXPECT_EQ(h.record().findNode(timer)->blend, additive);
}

}  // namespace
