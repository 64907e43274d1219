/* A stand-in for the outside updater library: records its arguments in
   the file named by TAVRO_UPDATER_RECORD and answers 1. */
#include <stdio.h>
#include <stdlib.h>

int ModuleUpdateEx(const char *address, const char *program, int mode) {
    const char *record = getenv("TAVRO_UPDATER_RECORD");
    if (record) {
        FILE *f = fopen(record, "w");
        if (f) {
            fprintf(f, "%s\n%s\n%d\n", address, program, mode);
            fclose(f);
        }
    }
    return 1;
}
