/*
 * Places card pictures, switches GL drawing modes and gathers the lists of things to draw. The
 * switches change GL state or texture parameters at once, so they need the GL context current, and
 * write their new state into the overlay's texts if there is one. The list builders hand out bare
 * pointers to objects that the battle and hand code deletes, so a list must not be kept past the
 * next command or step.
 */
#include "app/World.h"

#include <string>

#include <GL/glew.h>

#include "base/ScreenSize.h"
#include "game/Card.h"
#include "game/projectile.h"
#include "game/unit.h"
#include "render/CelShadedGameObject.h"
#include "render/GameObject.h"
#include "render/Texture.h"
#include "ui/BaseInterface.h"
#include "ui/ComputerCue.h"
#include "ui/Text.h"

// What the World puts on the screen: the rendering switches, which act on the current GL context, the cards' pictures,
// and the lists the renderer draws each frame.

void World::placeCard(Card& card, int team)
{
    // A world without a screen returns before any picture is made, so its cards keep only their
    // kind, cost and slot.
    if (screen == nullptr)
        return;
    // Red's column at the left edge, blue's at the right; slot s sits s spacings above the window's bottom.
    card.x = team == design::redTeam ? redCardX : static_cast<float>(screen->width() - blueCardInset);
    // With a spacing of 100, slot 1 sits at 100 and slot 3 at 300. The spacing is set in
    // startMatch before the first card is made.
    card.y = static_cast<float>(card.slot) * static_cast<float>(cardSpacing);
    // The first call for a card builds its picture, so its kind must be set by then; later calls,
    // when a card moves up a slot, only shift it.
    if (card.picture == nullptr)
        card.picture = new BaseInterface(cardQuad, card.x, card.y, interfaceShader, cardTextures[card.kind],
                                         glm::mat4(1.0f), screen);
    else
        card.picture->setPosition(card.x, card.y);
}

void World::toggleWireframe()
{
    // GL_POLYGON_MODE can return two values, front and back, so the query needs room for both.
    GLint mode[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    const bool wireframe = mode[0] == GL_LINE;
    glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_FILL : GL_LINE);
    if (overlay != nullptr)
        overlay->wireframeText = wireframe ? "off" : "on";
}

void World::switchTextureSampling()
{
    const bool toBilinear = textureFilterMode == 0;
    const GLint filter = toBilinear ? GL_LINEAR : GL_NEAREST;
    for (Texture* texture : textures) {
        // A picture that failed to load has no texture object to set.
        if (texture == nullptr || texture->id == 0)
            continue;
        // Filters belong to the bound texture object, so each texture is bound in turn, and the
        // last one stays bound afterwards.
        glBindTexture(GL_TEXTURE_2D, texture->id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    }
    textureFilterMode = toBilinear ? 1 : 0;
    if (overlay != nullptr)
        overlay->textureSamplingText = toBilinear ? "Bilinear" : "NN";
}

void World::stepMipmaps()
{
    // These defaults are the step from mode 2 back to 0: no mipmaps, nearest filter. Repeated
    // calls run 0, 1, 2, 0.
    GLint minFilter = GL_NEAREST;
    bool generate = false;
    int nextMode = 0;
    const char* label = "off";
    if (mipmapMode == 0) {
        minFilter = GL_LINEAR_MIPMAP_NEAREST;
        generate = true;
        nextMode = 1;
        label = "NN";
    } else if (mipmapMode == 1) {
        minFilter = GL_LINEAR_MIPMAP_LINEAR;
        generate = true;
        nextMode = 2;
        label = "Bilinear";
    }
    for (Texture* texture : textures) {
        if (texture == nullptr || texture->id == 0)
            continue;
        glBindTexture(GL_TEXTURE_2D, texture->id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        // The mipmap filters need a full chain of levels, so it is built here from the base image.
        if (generate)
            glGenerateMipmap(GL_TEXTURE_2D);
    }
    mipmapMode = nextMode;
    if (overlay != nullptr)
        overlay->mipmapText = label;
}

std::vector<BaseGameObject*> World::sceneObjects()
{
    std::vector<BaseGameObject*> drawables;
    // One place more than the units, for the spinning object.
    drawables.reserve(units.size() + 1);
    for (unit* fighter : units)
        drawables.push_back(fighter->getDrawable());
    if (spinningObject != nullptr)
        drawables.push_back(spinningObject);
    return drawables;
}

std::vector<BaseGameObject*> World::projectileObjects()
{
    std::vector<BaseGameObject*> drawables;
    drawables.reserve(projectiles.size());
    for (projectile* shot : projectiles)
        drawables.push_back(shot->getDrawable());
    return drawables;
}

std::vector<InterfaceInterface*> World::interfaceElements()
{
    // Once a team has won its picture covers cards and overlay, and the mana figures freeze.
    if (winScreen != nullptr) {
        std::vector<InterfaceInterface*> won{winScreen};
        won.insert(won.end(), notices.begin(), notices.end());
        return won;
    }

    std::vector<InterfaceInterface*> elements;
    // The overlay and both computers' cues at most.
    elements.reserve(redHand.size() + blueHand.size() + 3);
    for (Card* card : redHand)
        elements.push_back(card->picture);
    for (Card* card : blueHand)
        elements.push_back(card->picture);
    if (overlay != nullptr) {
        if (showOverlay)
            elements.push_back(overlay);
        // The mana texts are refreshed even while the overlay is hidden, so they are current when
        // it is shown again.
        overlay->redManaText = std::to_string(redMana);
        overlay->blueManaText = std::to_string(blueMana);
    }
    for (int team = redIndex; team <= blueIndex; ++team) {
        if (computers[team] != nullptr && computerCues[team] != nullptr)
            elements.push_back(computerCues[team]);
    }
    // Notices go last here and after the win picture alike; the reserve above does not count them,
    // so the vector may grow.
    elements.insert(elements.end(), notices.begin(), notices.end());
    return elements;
}
