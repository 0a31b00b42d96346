#pragma once

class DjDocument;
class Transaction;

// The stock count's check, run inside its save: per goods code, what the save
// really changes (the new quantities of the lines now carrying the code, less
// the stored quantities of this document's stored lines that carried it,
// deleted lines included, none of them rounded) against the
// stock on hand read in the save's transaction. With the shop parameter "KC" 1
// every code that would go below zero is reported and the save goes on; with
// "KC" 2 the save is refused at the first such code; any other value checks
// nothing. The reports are shown once the transaction has ended.
void CheckCountStock(DjDocument& dj, Transaction& tx);
