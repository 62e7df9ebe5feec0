"""Helpers for the end-to-end tests: a private desktop, the program in a scratch folder, its
windows and controls, and the user's mouse, keyboard and clipboard."""
