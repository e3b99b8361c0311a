#pragma once

// The switch between the two working modes: control mode, in which the main
// control window edits the document, and catalogue mode, in which the
// catalogue window is shown in its place. While the catalogue is shown its
// rescan loads every entry into the one document, so the user's texture is
// kept in the temporary snapshot from entry until an exit reads it back.
// The windows' buttons and the Texture menu come here.
namespace modeswitch {

// Enters catalogue mode; nothing when already there, and nothing but a
// message when the user's texture cannot be kept.
void enterCatalogue();

enum class Exit {
    GiveTextureBack, // "Control": the texture kept on entry comes back
    KeepDocument,    // "Edit this texture": the entry last clicked stays
};
// Leaves catalogue mode for control mode.
void leaveCatalogue(Exit exit);

} // namespace modeswitch
