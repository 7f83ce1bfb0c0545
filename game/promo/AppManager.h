// The app lists of the publisher's other apps, fetched once per process, and their icons.
#pragma once

class AppManager {
public:
    static AppManager* getInstance();
    static void resetInstance();  // tests only

    void addTuiChuAppHttp();
    void addXinAppHttp();
    void addHuoBaoAppHttp();
};
