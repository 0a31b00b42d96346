#pragma once

class FormRegistry;

// Registers the forms of every ui library (called once at start-up).
void RegisterForms(FormRegistry& registry);
