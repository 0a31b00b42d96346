#pragma once

class FormRegistry;

// Registers the forms of the master-data library that open by class name.
void registerMasterdataForms(FormRegistry& registry);
