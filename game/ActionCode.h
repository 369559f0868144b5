#pragma once

// The command a frame carries from the keys to the rules: one per frame, a later key's replacing an earlier one's.
// Values are fixed: scripts, recordings and tests speak these numbers.
enum ActionCode : int {
    // C held: both hands and the battlefield cleared.
    ClearCode = 0,
    // X: the overview jump; starts a match (again) as well.
    StartCode = 1,
    // Y and U: the second card of red's or blue's hand, then one more card dealt.
    RedExtraCode = 5,
    BlueExtraCode = 6,
    // Keys 1 to 5: red's card by index (11 + index); in god mode the unit kind of that index.
    FirstRedCardCode = 11,
    LastRedCardCode = 14,
    RedKeyFiveCode = 15,
    // Keypad 1 to 5: blue's card by index (21 + index); keypad 5 only spawns, in god mode.
    FirstBlueCardCode = 21,
    LastBlueCardCode = 25,
    // F1: the overlay and mana figures hidden or shown.
    OverlayCode = 31,
    // F2: does nothing.
    F2Code = 32,
    // F or F3: wireframe.
    WireframeCode = 33,
    // F4: texture sampling.
    SamplingCode = 34,
    // F5: mipmaps.
    MipmapCode = 35,
    // F6: god mode.
    GodModeCode = 36,
    // F8: frustum culling.
    CullingCode = 38,
    // F9: does nothing.
    F9Code = 39,
    // M: all sound off or on.
    SoundCode = 40,
    // F7 and F10: the computer starts or stops playing blue's, or red's, cards. Only the game's own frame acts on
    // them; the rules carry them out as nothing.
    BlueComputerCode = 37,
    RedComputerCode = 41,
    // Enter or keypad Enter: a new match from any state, the camera at the overview.
    NewMatchCode = 42,
    // No key this frame.
    NoCode = 5000,
};

// Codes that change only how the scene is drawn (wireframe, texture sampling, mipmaps): the rules never see their
// effect, and a world without GL skips them.
inline bool changesOnlyPictures(int code)
{
    return code == WireframeCode || code == SamplingCode || code == MipmapCode;
}

// Codes that change only what the one at the screen sees or hears (the picture switches, the overlay, culling and
// sound): a replay in the window leaves the recorded ones out and carries out the viewer's own.
inline bool changesOnlyTheView(int code)
{
    return changesOnlyPictures(code) || code == OverlayCode || code == CullingCode || code == SoundCode;
}
