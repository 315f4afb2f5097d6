# Sources and tests of the settings page: its duration pickers and switches, and the whole program driven as a user would.
