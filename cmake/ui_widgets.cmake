# Sources and tests of the Material 3 widget kit.
