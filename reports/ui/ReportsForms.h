#pragma once

class FormRegistry;

// Registers the forms of the reports library that open by class name.
void registerReportsForms(FormRegistry& registry);
