# Sources and tests of the audio services.
