#include "SentenceDatabase.h"
