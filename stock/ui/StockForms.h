#pragma once

class FormRegistry;

// Registers the forms of the stock library that open by class name.
void registerStockForms(FormRegistry& registry);
