#pragma once

class FormRegistry;

// Registers the forms of the system library that are opened by class name.
void registerSystemForms(FormRegistry& registry);
