#pragma once

// The gross margin report: per goods item, what the sales of a period (document
// types "201", "202", "203", returns negative) sold, took in and cost, the
// margin and the margin as a percentage of the sales amount.

#include "StockCostReport.h"

// Fields: spno, spname, spmodal, spdw, colorname, sizename (texts), then sl,
// xsje, cbje, mlje, mlv (numbers).
void defineSpMlbFields(RecordSet& tmp);

// Builds the rows into tmp in the order the database groups them; only lines of
// existing goods. Missing sums count 0. mlje is xsje - cbje rounded to 2
// decimals; mlv is that rounded margin x 100 / xsje rounded to 2 decimals, and
// stays empty while the sales amount is within 0.00001 of 0.
void buildSpMlb(Connection& conn, RecordSet& tmp, const CostReportFilter& f);
