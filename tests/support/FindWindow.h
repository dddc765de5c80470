#pragma once

class FrmFind;

// The Find window that is open, once it is active; it fails the test when none or several are.
FrmFind* findWindow();
