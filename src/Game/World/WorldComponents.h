#pragma once
// The components of the village world that objects are made of: the two weathers, the fire, the
// decay of food, the bodies and the path finders.
namespace VQ::OBJ
{

// Hands their creators to the data-kind table; call it after the object manager has filled the
// table (its constructor does), before the first village is made.
void InstallWorldComponents();

} // namespace VQ::OBJ
