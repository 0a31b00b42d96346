#pragma once

class FormRegistry;

// Registers the forms of the documents library that open by class name.
void registerDocumentsForms(FormRegistry& registry);
