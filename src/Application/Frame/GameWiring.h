#pragma once
// The game wired in one place: for every link a lower library declares, the class above it that
// answers it, and for every set of data kinds the objects leave to others, the library that makes
// them. The start-up installs it once the game manager has made its managers, and takes it down
// once they have gone; the in-process tests start the game the same way.
namespace VQ
{
class GameMgr;
}

// The game manager, the appearance, village and object managers must exist: the object manager
// has just filled the data-kind table with the objects' own kinds. Logs a kind left without a
// creator.
void WireGame(VQ::GameMgr& game);
// Removes every link, so that nothing below reaches a manager that has gone.
void UnwireGame();
