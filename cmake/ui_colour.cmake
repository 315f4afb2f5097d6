# Sources and tests of the Material 3 colour scheme.
