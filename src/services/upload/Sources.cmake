list(APPEND SERVICES_SOURCES
  upload/UploadJobs.cpp upload/UploadJobs.h
)
